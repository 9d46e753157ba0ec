#include "environment_path.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "helper_output.h"
#include "helper_status.h"
#include "path_entries.h"

namespace {

constexpr wchar_t kPathName[] = L"Path";

/// An open registry key, closed when it goes.
class Key {
 public:
  Key() = default;
  Key(const Key &) = delete;
  Key &operator=(const Key &) = delete;
  ~Key() {
    if (h_)
      RegCloseKey(h_);
  }
  HKEY *out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

struct PathValue {
  DWORD type = REG_EXPAND_SZ;  ///< a missing value is made as Windows makes it
  std::wstring text;
};

LSTATUS openEnvironment(PathScope scope, Key &key) {
  if (scope == PathScope::User)
    return RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr);
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                       L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                       KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, key.out());
}

/// The value as stored, without its terminating NULs; nullopt (and a message)
/// when it cannot be read or is not a string.
std::optional<PathValue> readPath(HKEY key) {
  PathValue value;
  std::vector<BYTE> data;
  for (DWORD size = 4096;;) {
    data.resize(size);
    DWORD type = 0;
    LSTATUS rc = RegQueryValueExW(key, kPathName, nullptr, &type, data.data(), &size);
    if (rc == ERROR_FILE_NOT_FOUND)
      return value;
    if (rc == ERROR_MORE_DATA)
      continue;
    if (rc != ERROR_SUCCESS) {
      say(L"The PATH value cannot be read: " + system_message(rc));
      return std::nullopt;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      say(L"The PATH value is not a string (registry type " + std::to_wstring(type) +
          L"); it was left as it is.");
      return std::nullopt;
    }
    value.type = type;
    value.text.assign(reinterpret_cast<const wchar_t *>(data.data()), size / sizeof(wchar_t));
    while (!value.text.empty() && value.text.back() == L'\0')
      value.text.pop_back();
    return value;
  }
}

bool writePath(HKEY key, const PathValue &value) {
  LSTATUS rc = RegSetValueExW(key, kPathName, 0, value.type,
                              reinterpret_cast<const BYTE *>(value.text.c_str()),
                              static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS)
    say(L"The PATH value cannot be written: " + system_message(rc));
  return rc == ERROR_SUCCESS;
}

/// Tells the running programs (Explorer above all, which starts new consoles)
/// to read the environment again; one that does not answer is not waited for.
void announceChange() {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
}

template <typename Edit>
int editPath(PathScope scope, Edit edit) {
  Key key;
  if (LSTATUS rc = openEnvironment(scope, key); rc != ERROR_SUCCESS) {
    say(L"The environment's registry key cannot be opened: " + system_message(rc));
    return kHelperFailed;
  }
  std::optional<PathValue> value = readPath(key.get());
  if (!value)
    return kHelperFailed;
  std::optional<std::wstring> edited = edit(value->text);
  if (!edited)
    return kHelperNotDone;
  value->text = *edited;
  if (!writePath(key.get(), *value))
    return kHelperFailed;
  announceChange();
  return kHelperDone;
}

}  // namespace

int add_to_path(PathScope scope, const std::wstring &folder) {
  return editPath(scope, [&](const std::wstring &text) { return with_path_entry(text, folder); });
}

int remove_from_path(PathScope scope, const std::wstring &folder) {
  return editPath(scope,
                  [&](const std::wstring &text) { return without_path_entry(text, folder); });
}
