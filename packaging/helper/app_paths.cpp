/*
 * Reads the default value of each program's App Paths key, lets the pure functions of
 * app_paths_choice decide what becomes of it, and carries out the plan in the registry. Registry
 * strings are UTF-16 and the choice speaks UTF-8, so values are converted on the way in and again
 * on the way out. Keys are opened in the 64-bit view throughout, so a 32-bit build reaches the
 * same ones. Programs are handled one after another, and a failure ends the loop with earlier
 * changes left in place.
 */
#include "app_paths.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "app_paths_choice.h"
#include "helper_output.h"
#include "helper_status.h"
#include "unique_key.h"
#include "utf16.h"

namespace {

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kProduct64[] = L"Software\\Tarquel\\Vek64";

HKEY rootOf(PathScope scope) {
  return scope == PathScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

std::wstring keyOf(std::string_view program) { return kAppPaths + utf8_to_utf16(program); }

// Any failure to read the attributes, a refused access as much as a missing path, counts as not
// there.
bool exists(const std::wstring &path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// exists, for the pure choice, which speaks UTF-8.
bool fileThere(const std::string &path) { return exists(utf8_to_utf16(path)); }

/// A string value of key (the default one for an empty name), without its
/// terminating zero; nullopt when it is not there or not a string.
std::optional<std::wstring> stringValue(HKEY root, const std::wstring &key, const wchar_t *name) {
  DWORD size = 0;
  DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
  // This call only asks for the size in bytes, terminating zero included: 10 characters give 22.
  // The buffer then holds 12 characters, and the second call is told its full 24 bytes.
  if (RegGetValueW(root, key.c_str(), name, flags, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(text.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key.c_str(), name, flags, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The buffer is longer than the string; left uncut, its trailing zeros would make every
  // comparison with a plain path fail.
  text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
  return text;
}

/// The scope's recorded installations, homeFound meaning that program is in
/// their bin folder.
std::vector<VersionRecord> recordedHomes(PathScope scope, std::string_view program) {
  std::vector<VersionRecord> records;
  UniqueKey product;
  HKEY opened = nullptr;
  // A scope without this key gives an empty list, which app_path_on_uninstall takes as no
  // installation remaining.
  if (RegOpenKeyExW(rootOf(scope), kProduct64, 0, KEY_READ | KEY_WOW64_64KEY, &opened) !=
      ERROR_SUCCESS)
    return records;
  product.reset(opened);
  wchar_t name[256];
  for (DWORD i = 0;; i++) {
    // The call takes the buffer's capacity in size and returns the name's length there, so it is
    // set anew for each subkey.
    DWORD size = 256;
    LSTATUS rc = RegEnumKeyExW(product.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      break;
    if (rc != ERROR_SUCCESS)
      continue;
    std::wstring label(name, size);
    std::optional<std::wstring> home = stringValue(rootOf(scope),
                                                   std::wstring(kProduct64) + L"\\" + label,
                                                   L"InstallPath");
    if (!home)
      continue;
    VersionRecord record{utf16_to_utf8(label), utf16_to_utf8(*home),
                         scope == PathScope::User ? RecordScope::User : RecordScope::Machine};
    record.homeFound = exists(utf8_to_utf16(app_path_target(record.home, program)));
    records.push_back(record);
  }
  return records;
}

bool writeValue(PathScope scope, std::string_view program, const std::string &value) {
  HKEY opened = nullptr;
  LSTATUS rc = RegCreateKeyExW(rootOf(scope), keyOf(program).c_str(), 0, nullptr, 0,
                               KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened, nullptr);
  UniqueKey key(rc == ERROR_SUCCESS ? opened : nullptr);
  std::wstring text = utf8_to_utf16(value);
  // REG_SZ data is measured in bytes and includes the terminating zero, hence the added character.
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                        DWORD((text.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS)
    say(L"App Paths\\" + utf8_to_utf16(program) + L" cannot be written: " + system_message(rc));
  return rc == ERROR_SUCCESS;
}

/// Removes the default value, then the key if it holds nothing else (values
/// or keys that someone else put there stay, and with them the key).
bool removeValue(PathScope scope, std::string_view program) {
  HKEY opened = nullptr;
  LSTATUS rc = RegOpenKeyExW(rootOf(scope), keyOf(program).c_str(), 0,
                             KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened);
  if (rc == ERROR_FILE_NOT_FOUND)
    return true;
  UniqueKey key(rc == ERROR_SUCCESS ? opened : nullptr);
  if (rc == ERROR_SUCCESS)
    rc = RegDeleteValueW(key.get(), nullptr);
  // A default value that is already gone is no failure: the key may still be empty and is then
  // deleted below.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    say(L"App Paths\\" + utf8_to_utf16(program) + L" cannot be removed: " + system_message(rc));
    return false;
  }
  // Both counts start at 1 so that a failed query makes the key look occupied and leaves it in
  // place.
  DWORD subkeys = 1, values = 1;
  RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                   nullptr, nullptr, nullptr, nullptr);
  // The counts needed the open handle, but Windows keeps a deleted key until its last handle
  // closes, so the handle goes before the deletion.
  key.reset();
  if (subkeys == 0 && values == 0)
    RegDeleteKeyExW(rootOf(scope), keyOf(program).c_str(), KEY_WOW64_64KEY, 0);
  return true;
}

std::optional<std::string> currentValue(PathScope scope, std::string_view program) {
  std::optional<std::wstring> value = stringValue(rootOf(scope), keyOf(program), nullptr);
  return value ? std::optional<std::string>(utf16_to_utf8(*value)) : std::nullopt;
}

/// Carries out plan for program; false (and said why) when it failed.
bool carryOut(PathScope scope, std::string_view program, const AppPathPlan &plan) {
  switch (plan.change) {
    case AppPathChange::Keep:
      return true;
    case AppPathChange::Write:
      return writeValue(scope, program, plan.value);
    case AppPathChange::Remove:
      return removeValue(scope, program);
  }
  return true;
}

}  // namespace

std::vector<std::wstring> app_paths_keys() {
  std::vector<std::wstring> keys;
  for (std::string_view program : kAppPathPrograms)
    keys.push_back(kAppPaths + utf8_to_utf16(std::string(program)));
  return keys;
}

int record_app_paths(PathScope scope, const std::wstring &home) {
  int status = kHelperDone;
  for (std::string_view program : kAppPathPrograms) {
    std::optional<std::string> current = currentValue(scope, program);
    AppPathFacts facts = current ? app_path_facts(*current, fileThere) : AppPathFacts{};
    AppPathPlan plan = app_path_on_install(current, facts.isVek, facts.exists, utf16_to_utf8(home),
                                           program);
    // Keep has two causes: the key already names home's program, or it names somebody else's. Only
    // the second is reported, and the loop goes on, so the next program is still recorded.
    if (plan.change == AppPathChange::Keep && current &&
        !app_path_names(*current, utf16_to_utf8(home), program)) {
      say(L"App Paths\\" + utf8_to_utf16(program) + L" names another program (" +
          utf8_to_utf16(*current) + L"), which stays.");
      status = kHelperNotDone;
    }
    if (!carryOut(scope, program, plan))
      return kHelperFailed;
  }
  return status;
}

int unrecord_app_paths(PathScope scope, const std::wstring &home) {
  int status = kHelperNotDone;
  for (std::string_view program : kAppPathPrograms) {
    // The records are read again for each program because homeFound depends on it: a home may hold
    // Vek.exe but lack Vekscript.exe.
    AppPathPlan plan = app_path_on_uninstall(currentValue(scope, program), utf16_to_utf8(home),
                                             program, recordedHomes(scope, program));
    if (plan.change != AppPathChange::Keep)
      status = kHelperDone;
    if (!carryOut(scope, program, plan))
      return kHelperFailed;
  }
  return status;
}
