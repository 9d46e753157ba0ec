// The App Paths steps of the package. Its `apppaths` component writes this
// version's bin\Vek.exe and bin\Vekscript.exe on installing and, on removal,
// RemoveRegistryValues deletes those default values whatever they name by
// then: another version that the installer named later, or a program of the
// user's. So an immediate step reads the keys while the machine is as before
// (PlanAppPaths on installing, PlanRemoval on removal), decides with the
// installer's own rule (app_paths_choice.h), and the deferred WriteAppPaths,
// after the component's values are written or removed, leaves the keys as
// that rule says.
//
// The plan's lines: "PROGRAM\tset\tTYPE\tHEX" (the default value, its type and
// its bytes in hex, so that a value is written back exactly as it was) or
// "PROGRAM\tremove" (the default value goes, and the key when nothing else is
// in it).
#include "app_paths_actions.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action_support.h"
#include "app_paths_choice.h"
#include "unique_key.h"
#include "utf16.h"

namespace {

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kProduct64Key[] = L"Software\\Tarquel\\Vek64";

/// An App Paths key's default value as the registry holds it.
struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  /// Its text, for a string value (up to its first zero).
  std::optional<std::string> text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ)
      return std::nullopt;
    std::wstring wide(reinterpret_cast<const wchar_t *>(data.data()),
                      data.size() / sizeof(wchar_t));
    wide.resize(std::min(wide.size(), wide.find(L'\0')));
    return utf16_to_utf8(wide);
  }
};

std::wstring keyOf(std::string_view program) { return kAppPaths + utf8_to_utf16(program); }

bool exists(const std::wstring &path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// exists, for the pure choice, which speaks UTF-8.
bool fileThere(const std::string &path) { return exists(utf8_to_utf16(path)); }

std::optional<RawValue> defaultValue(std::string_view program) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyOf(program).c_str(), 0,
                    KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  UniqueKey key(opened);
  RawValue value;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &value.type, value.data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  return value;
}

/// The machine's recorded installations, homeFound meaning that program is
/// in their bin folder.
std::vector<VersionRecord> recordedHomes(std::string_view program) {
  std::vector<VersionRecord> records;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProduct64Key, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY,
                    &opened) != ERROR_SUCCESS)
    return records;
  UniqueKey product(opened);
  wchar_t name[256];
  for (DWORD i = 0;; i++) {
    DWORD size = 256;
    LSTATUS rc = RegEnumKeyExW(product.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      break;
    if (rc != ERROR_SUCCESS)
      continue;
    const std::wstring label(name, size);
    const auto home = machine_string(std::wstring(kProduct64Key) + L"\\" + label, L"InstallPath");
    if (!home)
      continue;
    VersionRecord record{utf16_to_utf8(label), utf16_to_utf8(*home), RecordScope::Machine};
    record.homeFound = exists(utf8_to_utf16(app_path_target(record.home, program)));
    records.push_back(record);
  }
  return records;
}

std::wstring hex(const std::vector<BYTE> &bytes) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (BYTE b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

/// The bytes of hex text; nullopt when it is not that.
std::optional<std::vector<BYTE>> unhex(const std::wstring &text) {
  auto digit = [](wchar_t c) -> int {
    return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
  };
  if (text.size() % 2 != 0)
    return std::nullopt;
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    bytes.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return bytes;
}

std::wstring setLine(std::string_view program, const RawValue &value) {
  return utf8_to_utf16(program) + L"\tset\t" + std::to_wstring(value.type) + L"\t" +
         hex(value.data) + L"\n";
}

/// A REG_SZ value of text, its terminating zero counted.
RawValue stringValue(const std::string &text) {
  const std::wstring wide = utf8_to_utf16(text);
  const auto *bytes = reinterpret_cast<const BYTE *>(wide.c_str());
  return {REG_SZ, std::vector<BYTE>(bytes, bytes + (wide.size() + 1) * sizeof(wchar_t))};
}

bool knownProgram(const std::wstring &name) {
  for (std::string_view program : kAppPathPrograms)
    if (utf8_to_utf16(program) == name)
      return true;
  return false;
}

LSTATUS writeValue(const std::wstring &program, DWORD type, const std::vector<BYTE> &data) {
  HKEY opened = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kAppPaths + program).c_str(), 0, nullptr, 0,
                               KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened, nullptr);
  if (rc != ERROR_SUCCESS)
    return rc;
  UniqueKey key(opened);
  return RegSetValueExW(key.get(), nullptr, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

/// Removes the default value, then the key if nothing else is in it (values
/// or keys that someone else put there keep it). A key or value already gone
/// is fine.
LSTATUS removeValue(const std::wstring &program) {
  const std::wstring path = kAppPaths + program;
  HKEY opened = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                             KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened);
  if (rc == ERROR_FILE_NOT_FOUND)
    return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS)
    return rc;
  UniqueKey key(opened);
  rc = RegDeleteValueW(key.get(), nullptr);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
    return rc;
  DWORD subkeys = 1, values = 1;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return ERROR_SUCCESS;
  key.reset();
  if (subkeys == 0 && values == 0)
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
  return ERROR_SUCCESS;
}

/// Carries out one line of a plan; a failure is logged. A line that is not
/// of the plan's form is passed over.
void carryOut(MSIHANDLE install, const std::wstring &line) {
  // split drops empty pieces: an empty value's hex leaves three fields.
  const std::vector<std::wstring> fields = split(line, L'\t');
  if (fields.size() < 2 || !knownProgram(fields[0]))
    return;
  LSTATUS rc = ERROR_SUCCESS;
  if (fields[1] == L"remove" && fields.size() == 2) {
    rc = removeValue(fields[0]);
  } else if (fields[1] == L"set" && (fields.size() == 3 || fields.size() == 4)) {
    const auto data = unhex(fields.size() == 4 ? fields[3] : L"");
    if (!data)
      return;
    rc = writeValue(fields[0], std::wcstoul(fields[2].c_str(), nullptr, 10), *data);
  } else {
    return;
  }
  if (rc != ERROR_SUCCESS)
    log_line(install, L"Could not " + fields[1] + L" the value of HKEY_LOCAL_MACHINE\\" +
                          kAppPaths + fields[0] + L": error " + std::to_wstring(rc));
}

}  // namespace

std::wstring app_paths_after_install(const std::wstring &home) {
  std::wstring plan;
  for (std::string_view program : kAppPathPrograms) {
    const std::optional<RawValue> raw = defaultValue(program);
    const std::optional<std::string> current = raw ? raw->text() : std::nullopt;
    const AppPathFacts facts = current ? app_path_facts(*current, fileThere) : AppPathFacts{};
    const AppPathPlan choice = app_path_on_install(current, facts.isVek, facts.exists,
                                                   utf16_to_utf8(home), program);
    if (choice.change == AppPathChange::Keep && current &&
        !app_path_names(*current, utf16_to_utf8(home), program))
      plan += setLine(program, *raw);
  }
  return plan;
}

std::wstring app_paths_after_removal(const std::wstring &home) {
  std::wstring plan;
  for (std::string_view program : kAppPathPrograms) {
    const std::optional<RawValue> raw = defaultValue(program);
    const AppPathPlan choice = app_path_on_uninstall(raw ? raw->text() : std::nullopt,
                                                     utf16_to_utf8(home), program,
                                                     recordedHomes(program));
    switch (choice.change) {
      case AppPathChange::Keep:
        if (raw)
          plan += setLine(program, *raw);
        break;
      case AppPathChange::Write:
        plan += setLine(program, stringValue(choice.value));
        break;
      case AppPathChange::Remove:
        plan += utf8_to_utf16(program) + L"\tremove\n";
        break;
    }
  }
  return plan;
}

/// At once, on installing, once VEKHOME is set: what WriteAppPaths leaves
/// after WriteRegistryValues.
extern "C" __declspec(dllexport) UINT __stdcall PlanAppPaths(MSIHANDLE install) {
  const std::wstring home = msi_property(install, L"VEKHOME");
  if (home.empty())
    return ERROR_INSTALL_FAILURE;
  const std::wstring plan = app_paths_after_install(home);
  for (const std::wstring &line : split(plan, L'\n'))
    log_line(install, L"App Paths\\" + line.substr(0, line.find(L'\t')) +
                          L" names another program, which stays.");
  return set_msi_property(install, L"VekKeepAppPaths", plan) ? ERROR_SUCCESS
                                                             : ERROR_INSTALL_FAILURE;
}

/// Deferred, after the component's values are written (installing) or
/// removed (removal): the keys as the plan says. A value that cannot be
/// written is logged; the installation goes on, as the installer's does.
extern "C" __declspec(dllexport) UINT __stdcall WriteAppPaths(MSIHANDLE install) {
  for (const std::wstring &line : split(msi_property(install, L"CustomActionData"), L'\n'))
    carryOut(install, line);
  return ERROR_SUCCESS;
}
