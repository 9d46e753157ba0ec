#include "vekfe_version_records.h"

#include <windows.h>

#include <cstdio>

#include "child_trace.h"
#include "file_identity.h"
#include "system_function.h"
#include "utf16.h"

namespace {

constexpr wchar_t kProductKey[] = L"Software\\Tarquel\\Vek64";

/// A registry function from kernelbase, which every process has loaded and
/// which holds the registry calls since Windows 8, else from advapi32: the
/// dispatcher does not import advapi32, whose load every start would pay for,
/// and loading it here costs milliseconds.
template <typename Fn>
Fn registryFunction(const char *name) {
  if (HMODULE loaded = GetModuleHandleW(L"kernelbase.dll"))
    if (FARPROC found = GetProcAddress(loaded, name))
      return reinterpret_cast<Fn>(reinterpret_cast<void *>(found));
  return system_function<Fn>("advapi32.dll", name);
}

/// The registry calls that reading the records needs.
struct RegistryCalls {
  decltype(&RegOpenKeyExW) open = registryFunction<decltype(&RegOpenKeyExW)>("RegOpenKeyExW");
  decltype(&RegEnumKeyExW) enumerate = registryFunction<decltype(&RegEnumKeyExW)>("RegEnumKeyExW");
  decltype(&RegGetValueW) value = registryFunction<decltype(&RegGetValueW)>("RegGetValueW");
  decltype(&RegCloseKey) close = registryFunction<decltype(&RegCloseKey)>("RegCloseKey");
  bool complete() const { return open && enumerate && value && close; }
};

/// An open key, closed through the fetched function.
class OpenKey {
 public:
  OpenKey(const RegistryCalls &calls, HKEY root, const wchar_t *path) : calls_(calls) {
    if (calls_.open(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~OpenKey() {
    if (key_)
      calls_.close(key_);
  }
  OpenKey(const OpenKey &) = delete;
  OpenKey &operator=(const OpenKey &) = delete;
  HKEY get() const { return key_; }

 private:
  const RegistryCalls &calls_;
  HKEY key_ = nullptr;
};

/// A REG_SZ value of subkey, without its terminating zero; empty when it is
/// missing or of another type. One call for a home of ordinary length: each
/// registry call is a round trip to the system.
std::wstring stringValue(const RegistryCalls &calls, HKEY key, const wchar_t *subkey,
                         const wchar_t *name) {
  std::wstring text(MAX_PATH + 1, L'\0');
  DWORD size = DWORD(text.size() * sizeof(wchar_t));
  LONG rc = calls.value(key, subkey, name, RRF_RT_REG_SZ, nullptr, text.data(), &size);
  if (rc == ERROR_MORE_DATA) {
    text.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(text.size() * sizeof(wchar_t));
    rc = calls.value(key, subkey, name, RRF_RT_REG_SZ, nullptr, text.data(), &size);
  }
  if (rc != ERROR_SUCCESS)
    return {};
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return text;
}

void readScope(const RegistryCalls &calls, HKEY root, RecordScope scope,
               std::vector<VersionRecord> &records) {
  OpenKey product(calls, root, kProductKey);
  if (!product.get())
    return;
  // A key name holds at most 255 UTF-16 units.
  wchar_t name[256];
  for (DWORD i = 0;; i++) {
    DWORD size = 256;
    LONG rc = calls.enumerate(product.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      break;
    if (rc != ERROR_SUCCESS)
      continue;
    VersionRecord record;
    record.label = utf16_to_utf8(std::wstring_view(name, size));
    record.home = utf16_to_utf8(stringValue(calls, product.get(), name, L"InstallPath"));
    record.scope = scope;
    records.push_back(std::move(record));
  }
}

}  // namespace

std::vector<VersionRecord> read_version_records() {
  std::vector<VersionRecord> records;
  RegistryCalls calls;
  if (!calls.complete())
    return records;
  readScope(calls, HKEY_CURRENT_USER, RecordScope::User, records);
  readScope(calls, HKEY_LOCAL_MACHINE, RecordScope::Machine, records);
  return records;
}

std::optional<std::string> chosen_version_home(const std::string &tag, const std::string &arch,
                                               bool script) {
  std::vector<VersionRecord> records = read_version_records();
  auto programThere = [](const std::string &path) { return is_file(path); };
  VersionChoice choice = choose_version(records, tag, arch, script, programThere);
  if (choice.outcome != VersionOutcome::Chosen) {
    // Only a refusal looks at every home: it lists them.
    for (VersionRecord &record : records)
      record.homeFound = !record.home.empty() && is_folder(record.home);
    choice = choose_version(records, tag, arch, script, programThere);
  }
  trace_line(version_choice_note(choice, tag, records.size()));
  if (choice.outcome == VersionOutcome::Chosen)
    return choice.record->home;
  std::fputs(version_refusal_message(choice, tag, records).c_str(), stderr);
  return std::nullopt;
}
