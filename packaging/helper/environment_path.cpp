#include "environment_path.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "folder_names.h"
#include "helper_output.h"
#include "helper_status.h"
#include "path_entries.h"
#include "unique_key.h"

namespace {

constexpr wchar_t kPathName[] = L"Path";

struct PathValue {
  DWORD type = REG_EXPAND_SZ;  ///< a missing value is made as Windows makes it
  std::wstring text;
  bool existed = false;
};

/// The folder that a PATH entry names, in one spelling: quotes gone,
/// variables expanded, backslashes, the long form where it exists.
std::wstring folderOfEntry(std::wstring_view entry) {
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
    entry = entry.substr(1, entry.size() - 2);
  std::wstring text(entry);
  if (text.find(L'%') != std::wstring::npos) {
    std::wstring expanded(32768, L'\0');
    DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded.data(),
                                        static_cast<DWORD>(expanded.size()));
    if (n > 0 && n <= expanded.size())
      text = expanded.substr(0, n - 1);
  }
  for (wchar_t &c : text)
    if (c == L'/')
      c = L'\\';
  text = plain_folder_name(text);
  std::wstring longForm(32768, L'\0');
  DWORD n = GetLongPathNameW(text.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
  if (n > 0 && n < longForm.size())
    text = plain_folder_name(longForm.substr(0, n));
  return text;
}

/// Whether entry names folder, however either is spelt.
EntryTest namesFolder(const std::wstring &folder) {
  return [wanted = folderOfEntry(folder)](std::wstring_view entry) {
    if (entry.empty() || wanted.empty())
      return false;
    const std::wstring named = folderOfEntry(entry);
    return CompareStringOrdinal(named.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
}

/// Whether entry is the bin folder of an installation of Vek (its Vek.exe
/// and x64\Vek.exe are there).
bool isVekBin(std::wstring_view entry) {
  const std::wstring folder = folderOfEntry(entry);
  for (const wchar_t *program : {L"\\Vek.exe", L"\\x64\\Vek.exe"})
    if (GetFileAttributesW((folder + program).c_str()) == INVALID_FILE_ATTRIBUTES)
      return false;
  return true;
}

LSTATUS openEnvironment(PathScope scope, UniqueKey &key) {
  HKEY opened = nullptr;
  LSTATUS rc = scope == PathScope::User
                   ? RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &opened, nullptr)
                   : RegOpenKeyExW(
                         HKEY_LOCAL_MACHINE,
                         L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0,
                         KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &opened);
  key.reset(rc == ERROR_SUCCESS ? opened : nullptr);
  return rc;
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
    value.existed = true;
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

/// Edits the scope's PATH value with edit; with write false only says what
/// the edit would do (the same status), changing nothing.
template <typename Edit>
int editPath(PathScope scope, Edit edit, bool removeWhenEmpty = false, bool write = true) {
  UniqueKey key;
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
  if (!write)
    return value->existed ? kHelperDone : kHelperMadeValue;
  value->text = *edited;
  if (removeWhenEmpty && value->text.empty()) {
    // The value that the installer made goes with the entry it made it for.
    if (LSTATUS rc = RegDeleteValueW(key.get(), kPathName); rc != ERROR_SUCCESS) {
      say(L"The PATH value cannot be removed: " + system_message(rc));
      return kHelperFailed;
    }
  } else if (!writePath(key.get(), *value)) {
    return kHelperFailed;
  }
  announceChange();
  return value->existed ? kHelperDone : kHelperMadeValue;
}

}  // namespace

int add_to_path(PathScope scope, const std::wstring &folder, bool write) {
  const EntryTest names = namesFolder(folder);
  return editPath(
      scope,
      [&](const std::wstring &text) { return with_path_entry(text, folder, names, isVekBin); },
      false, write);
}

int remove_from_path(PathScope scope, const std::wstring &folder, bool madeValue) {
  const EntryTest names = namesFolder(folder);
  int status = editPath(
      scope, [&](const std::wstring &text) { return without_path_entry(text, folder, names); },
      madeValue);
  return status == kHelperMadeValue ? kHelperDone : status;
}

int say_first_vek_on_path() {
  // A new console's PATH: the machine's entries, then the user's.
  for (PathScope scope : {PathScope::Machine, PathScope::User}) {
    UniqueKey key;
    if (openEnvironment(scope, key) != ERROR_SUCCESS)
      continue;
    std::optional<PathValue> value = readPath(key.get());
    if (!value)
      continue;
    std::optional<std::wstring> first;
    const std::wstring &text = value->text;
    for (std::size_t begin = 0; begin <= text.size() && !first;) {
      std::size_t end = std::min(text.find(L';', begin), text.size());
      std::wstring_view entry = std::wstring_view(text).substr(begin, end - begin);
      if (!entry.empty() && isVekBin(entry))
        first = folderOfEntry(entry);
      begin = end + 1;
    }
    if (first) {
      say(*first);
      return kHelperDone;
    }
  }
  return kHelperNotDone;
}
