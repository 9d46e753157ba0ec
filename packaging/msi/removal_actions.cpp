// The removal's own steps, which the package's tables cannot say:
//
// - a configuration file (below etc\) that no longer has the bytes the
//   package installed is the administrator's (edited, or kept by an earlier
//   uninstaller and left in place by NeverOverwrite): it is set aside before
//   RemoveFiles and put back after it, and the log says so;
// - the product keys' InstallPath and Current Version, which RemoveRegistryValues
//   takes whatever version they name, are written back when they named
//   another version still recorded, or made to name the newest version still
//   installed, as the NSIS uninstaller leaves them;
// - the App Paths of Vek.exe and Vekscript.exe, which RemoveRegistryValues
//   takes too, name the newest version still installed or go, and stay as
//   they were when they named another program (app_paths_actions.cpp);
// - the folders the package made are removed once empty (Wine's Windows
//   Installer leaves them).
//
// PlanRemoval runs at once, while the machine is as before, and hands each
// deferred step its part as CustomActionData; the deferred steps run in the
// installation's script, in the system's context, and KeepEdited's roll-back
// puts set-aside files back if the removal is rolled back.
#include <windows.h>

#include <bcrypt.h>
#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>
#include <vector>

#include "action_support.h"
#include "app_paths_actions.h"

namespace {

constexpr wchar_t kProductKeys[][24] = {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"};
constexpr wchar_t kProduct64Key[] = L"Software\\Tarquel\\Vek64";
/// The name a kept file has between RemoveFiles' start and its end.
constexpr wchar_t kAsideSuffix[] = L".vek-kept";

bool isFile(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isReparsePoint(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// The file's SHA-256 in lowercase hex; nullopt when it cannot be read.
std::optional<std::string> fileSha256(const std::wstring &path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::optional<std::string> text;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
      BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
    std::vector<BYTE> buf(1 << 16);
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) && n > 0)
      if (BCryptHashData(hash, buf.data(), n, 0) != 0) {
        ok = false;
        break;
      }
    BYTE digest[32];
    if (ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
      static constexpr char kDigits[] = "0123456789abcdef";
      text.emplace();
      for (BYTE b : digest) {
        *text += kDigits[b >> 4];
        *text += kDigits[b & 15];
      }
    }
  }
  if (hash)
    BCryptDestroyHash(hash);
  if (algorithm)
    BCryptCloseAlgorithmProvider(algorithm, 0);
  CloseHandle(file);
  return text;
}

std::string narrowAscii(const std::wstring &text) { return std::string(text.begin(), text.end()); }

/// The configuration files that are no longer as the package installed them.
std::vector<std::wstring> editedConfiguration(MSIHANDLE install, const std::wstring &home) {
  std::vector<std::wstring> kept;
  for (const std::wstring &entry : split(msi_property(install, L"VEKCONFIGSUMS"), L'|')) {
    const std::size_t blank = entry.find(L' ');
    if (blank == std::wstring::npos)
      continue;
    const std::wstring relative = entry.substr(blank + 1);
    const std::wstring path = home + L"\\" + relative;
    // Set aside by a removal that was cut short (Wine rolls nothing back):
    // still the administrator's, and put back this time.
    const bool setAside = !isFile(path) && isFile(path + kAsideSuffix);
    if (!setAside && (!isFile(path) || fileSha256(path) == narrowAscii(entry.substr(0, blank))))
      continue;
    kept.push_back(relative);
    log_line(install, L"Kept " + path +
                          L": it is not as this package installed it (edited, or there before),"
                          L" so it is yours.");
  }
  return kept;
}

/// The version of a registry label ("4.6.1" of "4.6.1 Pre-release"), as
/// numbers to compare.
std::vector<unsigned long> labelVersion(const std::wstring &label) {
  std::vector<unsigned long> numbers;
  for (const std::wstring &part : split(label.substr(0, label.find(L' ')), L'.'))
    numbers.push_back(std::wcstoul(part.c_str(), nullptr, 10));
  return numbers;
}

/// The version keys below the Vek64 product key.
std::vector<std::wstring> recordedLabels() {
  std::vector<std::wstring> labels;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProduct64Key, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS)
    return labels;
  wchar_t name[256];
  for (DWORD i = 0;; i++) {
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    labels.emplace_back(name, size);
  }
  RegCloseKey(key);
  return labels;
}

/// What the product keys must hold once this version's values are removed:
/// lines "KEY\tNAME\tVALUE". The values they hold now stay when they name
/// another version whose own record is still there; otherwise the newest
/// version still installed (its folder holding bin\x64\Vek.exe) becomes the
/// current one; with none, nothing is written.
std::wstring currentAfterRemoval(const std::wstring &home, const std::wstring &label) {
  const auto path64 = machine_string(kProduct64Key, L"InstallPath");
  const auto version64 = machine_string(kProduct64Key, L"Current Version");
  std::wstring plan;
  auto add = [&plan](const std::wstring &key, const wchar_t *name, const std::wstring &value) {
    plan += key + L"\t" + name + L"\t" + value + L"\n";
  };
  if (path64 && version64 && !path64->empty() && !version64->empty() && !same_path(*path64, home) &&
      *version64 != label &&
      machine_string(std::wstring(kProduct64Key) + L"\\" + *version64, L"InstallPath") == path64) {
    for (const wchar_t *key : kProductKeys)
      for (const wchar_t *name : {L"InstallPath", L"Current Version"})
        if (auto value = machine_string(key, name))
          add(key, name, *value);
    return plan;
  }
  std::wstring newest;
  std::wstring newestHome;
  for (const std::wstring &other : recordedLabels()) {
    const auto otherHome = machine_string(std::wstring(kProduct64Key) + L"\\" + other,
                                          L"InstallPath");
    if (other == label || !otherHome || otherHome->empty() ||
        !isFile(*otherHome + L"\\bin\\x64\\Vek.exe"))
      continue;
    if (newest.empty() || labelVersion(other) > labelVersion(newest)) {
      newest = other;
      newestHome = *otherHome;
    }
  }
  if (newest.empty())
    return plan;
  add(kProduct64Key, L"InstallPath", newestHome);
  add(kProduct64Key, L"Current Version", newest);
  if (auto vekHome = machine_string(std::wstring(kProductKeys[0]) + L"\\" + newest, L"InstallPath");
      vekHome && !vekHome->empty()) {
    add(kProductKeys[0], L"InstallPath", *vekHome);
    add(kProductKeys[0], L"Current Version", newest);
  }
  return plan;
}

/// The package's own folder above the installation (Program Files\Vek),
/// when the installation is in it; else empty.
std::wstring madeParent(MSIHANDLE install, const std::wstring &home) {
  const std::wstring own = msi_property(install, L"ProgramFiles64Folder") + L"Vek";
  const std::size_t cut = home.find_last_of(L'\\');
  if (cut == std::wstring::npos || !same_path(home.substr(0, cut), own))
    return L"";
  return own;
}

std::wstring joinLines(const std::vector<std::wstring> &lines) {
  std::wstring text;
  for (const std::wstring &line : lines)
    text += line + L"\n";
  return text;
}

/// Moves each kept file back from its set-aside name; false when one cannot be.
bool putBack(MSIHANDLE install, const std::wstring &home, const std::vector<std::wstring> &kept) {
  bool ok = true;
  for (const std::wstring &relative : kept) {
    const std::wstring path = home + L"\\" + relative;
    const std::wstring aside = path + kAsideSuffix;
    if (isFile(aside) && !MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      log_line(install, L"Could not put back " + path + L" (it is " + aside + L"): error " +
                            std::to_wstring(GetLastError()));
      ok = false;
    }
  }
  return ok;
}

/// The deferred step's data: its lines.
std::vector<std::wstring> actionData(MSIHANDLE install) {
  return split(msi_property(install, L"CustomActionData"), L'\n');
}

}  // namespace

/// At once, before anything is removed: what the deferred steps will do.
extern "C" __declspec(dllexport) UINT __stdcall PlanRemoval(MSIHANDLE install) {
  const std::wstring home = msi_property(install, L"VEKHOME");
  const std::wstring label = msi_property(install, L"VEKLABEL");
  if (home.empty() || label.empty())
    return ERROR_INSTALL_FAILURE;
  const std::vector<std::wstring> kept = editedConfiguration(install, home);
  const std::wstring keep = home + L"\n" + joinLines(kept);
  std::wstring finish = home + L"\n";
  for (const std::wstring &relative : kept)
    finish += L"|" + relative;
  finish += L"\n" + msi_property(install, L"VEKFOLDERS") + L"\n" + madeParent(install, home) +
            L"\n";
  const bool set = set_msi_property(install, L"VekKeepEdited", keep) &&
                   set_msi_property(install, L"VekKeepEditedRollback", keep) &&
                   set_msi_property(install, L"VekFinishRemoval", finish) &&
                   set_msi_property(install, L"VekWriteCurrent",
                                    currentAfterRemoval(home, label)) &&
                   set_msi_property(install, L"VekWriteAppPaths", app_paths_after_removal(home));
  return set ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

/// Before RemoveFiles: each kept file to its set-aside name, where RemoveFiles
/// does not look. One that cannot be moved fails the removal (it is rolled
/// back) rather than lose it.
extern "C" __declspec(dllexport) UINT __stdcall KeepEdited(MSIHANDLE install) {
  std::vector<std::wstring> lines = actionData(install);
  if (lines.empty())
    return ERROR_INSTALL_FAILURE;
  const std::wstring home = lines[0];
  for (std::size_t i = 1; i < lines.size(); i++) {
    const std::wstring path = home + L"\\" + lines[i];
    const std::wstring aside = path + kAsideSuffix;
    if (!isFile(path) && isFile(aside))
      continue;  // set aside already, by a removal cut short
    if (!MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      log_line(install, L"Could not set aside " + path + L" to keep it: error " +
                            std::to_wstring(GetLastError()));
      return ERROR_INSTALL_FAILURE;
    }
  }
  return ERROR_SUCCESS;
}

/// The roll-back of KeepEdited: each set-aside file back in its place.
extern "C" __declspec(dllexport) UINT __stdcall PutBackEdited(MSIHANDLE install) {
  std::vector<std::wstring> lines = actionData(install);
  if (lines.empty())
    return ERROR_SUCCESS;
  putBack(install, lines[0], std::vector<std::wstring>(lines.begin() + 1, lines.end()));
  return ERROR_SUCCESS;
}

/// After RemoveRegistryValues: the product keys as currentAfterRemoval
/// planned them. A value that cannot be written is logged; the removal goes on.
extern "C" __declspec(dllexport) UINT __stdcall WriteCurrent(MSIHANDLE install) {
  for (const std::wstring &line : actionData(install)) {
    const std::vector<std::wstring> fields = split(line, L'\t');
    if (fields.size() != 3)
      continue;
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, fields[0].c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
      rc = RegSetValueExW(key, fields[1].c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE *>(fields[2].c_str()),
                          static_cast<DWORD>((fields[2].size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
    if (rc != ERROR_SUCCESS)
      log_line(install, L"Could not write " + fields[1] + L" of HKEY_LOCAL_MACHINE\\" + fields[0] +
                            L": error " + std::to_wstring(rc));
  }
  return ERROR_SUCCESS;
}

/// After RemoveFolders: the kept files back in place, then the package's
/// folders, the installation's and the package's own folder above it, each
/// once empty and never through a junction or link.
extern "C" __declspec(dllexport) UINT __stdcall FinishRemoval(MSIHANDLE install) {
  const std::wstring data = msi_property(install, L"CustomActionData");
  std::vector<std::wstring> lines;
  for (std::size_t begin = 0; begin < data.size();) {
    std::size_t end = data.find(L'\n', begin);
    if (end == std::wstring::npos)
      end = data.size();
    lines.push_back(data.substr(begin, end - begin));
    begin = end + 1;
  }
  if (lines.size() < 4 || lines[0].empty())
    return ERROR_SUCCESS;
  const std::wstring &home = lines[0];
  const bool back = putBack(install, home, split(lines[1], L'|'));
  for (const std::wstring &folder : split(lines[2], L'|')) {
    const std::wstring path = home + L"\\" + folder;
    if (!isReparsePoint(path))
      RemoveDirectoryW(path.c_str());
  }
  if (!isReparsePoint(home))
    RemoveDirectoryW(home.c_str());
  if (!lines[3].empty() && !isReparsePoint(lines[3]))
    RemoveDirectoryW(lines[3].c_str());
  return back ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}
