// The Windows installer, run silently in a Wine prefix of this test's own (the
// install_prefix fixture): for all users and for the current user, what it
// puts where, that the installed tree runs, and that the uninstaller takes
// away exactly that and leaves the user's own files.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "package_testing.h"
#include "process.h"
#include "registry.h"
#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kLabel = kVersion + L" " + widen(kVekRegistryStage);
const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vek-" + kVersion;
const std::wstring kProduct = L"Vek " + kVersion;

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)))
    result = path;
  CoTaskMemFree(path);
  return result;
}

/// The folder that the installer puts its default folder in: Wine knows no
/// user programs folder, and the installer then takes the one Windows uses.
std::wstring baseFolder(REFKNOWNFOLDERID id) {
  std::wstring folder = knownFolder(id);
  if (folder.empty() && id == FOLDERID_UserProgramFiles)
    folder = knownFolder(FOLDERID_LocalAppData) + L"\\Programs";
  return folder;
}

/// One way of installing: the scope's option, where the files go, which hive
/// holds the records and which Start-menu folder the shortcuts.
struct Scope {
  const char *option;
  HKEY hive;
  HKEY otherHive;
  const KNOWNFOLDERID *programs;  ///< the Start menu's Programs folder
  const KNOWNFOLDERID *base;      ///< null: the folder comes from /D=
  std::wstring folder;            ///< with base: below it; else the full folder
  std::wstring dir() const {
    return base ? baseFolder(*base) + L"\\Vek\\Vek-" + kVersion : folder;
  }
  std::wstring menu() const { return knownFolder(*programs) + L"\\" + kProduct; }
};

std::vector<Scope> scopes() {
  return {
      {"/AllUsers", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, &FOLDERID_CommonPrograms,
       &FOLDERID_ProgramFiles, L""},
      {"/CurrentUser", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, &FOLDERID_Programs,
       &FOLDERID_UserProgramFiles, L""},
      // A folder of the user's choice, with a blank and non-ASCII characters.
      {"/CurrentUser", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, &FOLDERID_Programs, nullptr,
       knownFolder(FOLDERID_LocalAppData) + L"\\" + widen("Mein Vëk ") + kVersion},
  };
}

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

/// Runs the installer silently; /D= goes last and unquoted, as NSIS wants it.
RunResult install(const Scope &scope) {
  std::wstring line = quote_for_test(setupExe()) + L" /S " + widen(scope.option);
  if (!scope.base)
    line += L" /D=" + scope.folder;
  return run_line(line);
}

bool waitFor(const std::function<bool()> &done) {
  for (int i = 0; i < 300; i++) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

/// Runs the uninstaller silently and waits for it: it copies itself away and
/// returns at once, and removes its entry last.
void uninstall(const Scope &scope) {
  RunResult r = run_line(quote_for_test(scope.dir() + L"\\Uninstall.exe") + L" /S");
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_TRUE(waitFor([&] { return !reg_key_exists(scope.hive, kUninstallKey); }))
      << "the uninstaller did not finish";
  EXPECT_TRUE(waitFor([&] { return !file_exists(scope.dir() + L"\\Uninstall.exe"); }));
}

std::optional<std::wstring> stringValue(HKEY hive, const std::wstring &key,
                                        const std::wstring &name) {
  auto tree = reg_read_tree(hive, key);
  if (!tree || !tree->values.count(name))
    return std::nullopt;
  return reg_string(tree->values.at(name));
}

std::optional<DWORD> dwordValue(HKEY hive, const std::wstring &key, const std::wstring &name) {
  auto tree = reg_read_tree(hive, key);
  if (!tree || !tree->values.count(name))
    return std::nullopt;
  const RegValue &v = tree->values.at(name);
  if (v.type != REG_DWORD || v.data.size() != sizeof(DWORD))
    return std::nullopt;
  DWORD d = 0;
  std::memcpy(&d, v.data.data(), sizeof d);
  return d;
}

/// The program a shortcut starts; empty when it cannot be read. Read from the
/// link's item list, whose names are UTF-16: Wine reads the link's other copy
/// of the path in the reader's code page, which garbles non-ASCII names here.
std::wstring shortcutTarget(const std::wstring &lnk) {
  std::wstring target;
  IShellLinkW *link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void **>(&link))))
    return target;
  IPersistFile *file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t path[MAX_PATH * 4] = L"";
    if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&items)) &&
        SHGetPathFromIDListEx(items, path, MAX_PATH * 4, GPFIDL_DEFAULT))
      target = path;
    CoTaskMemFree(items);
    file->Release();
  }
  link->Release();
  return target;
}

const wchar_t *const kShortcuts[][2] = {{L"", L"Vekgui.exe"}, {L" terminal", L"Vekterm.exe"}};

std::wstring shortcut(const Scope &scope, const wchar_t *suffix) {
  return scope.menu() + L"\\" + kProduct + suffix + L".lnk";
}

void expectInstalled(const Scope &scope) {
  const std::wstring dir = scope.dir();
  SCOPED_TRACE(narrow(dir));
  auto expected = tree_files(tree_home(Home::Plain));
  auto installed = tree_files(dir);
  ASSERT_EQ(installed.count(L"Uninstall.exe"), 1u);
  installed.erase(L"Uninstall.exe");
  EXPECT_EQ(installed, expected);

  for (const wchar_t *product : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"}) {
    std::wstring key = product;
    EXPECT_EQ(stringValue(scope.hive, key, L"InstallPath"), dir) << narrow(key);
    EXPECT_EQ(stringValue(scope.hive, key, L"Current Version"), kLabel) << narrow(key);
    EXPECT_EQ(stringValue(scope.hive, key + L"\\" + kLabel, L"InstallPath"), dir);
  }
  EXPECT_FALSE(reg_key_exists(scope.otherHive, L"Software\\Tarquel\\Vek"));

  const std::wstring quoted = L"\"" + dir + L"\\Uninstall.exe\"";
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"DisplayName"), kProduct);
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"DisplayVersion"), kVersion);
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"Publisher"), L"The Vek Development Team");
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"UninstallString"), quoted);
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"QuietUninstallString"), quoted + L" /S");
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"InstallLocation"), dir);
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"DisplayIcon"),
            dir + L"\\bin\\x64\\Vekgui.exe,0");
  auto size = dwordValue(scope.hive, kUninstallKey, L"EstimatedSize");
  ASSERT_TRUE(size.has_value());
  unsigned long long bytes = 0;
  for (const auto &[path, fileSize] : expected)
    bytes += fileSize;
  EXPECT_EQ(*size, (bytes + 1023) / 1024) << "in KiB, the tree's size";
  EXPECT_FALSE(reg_key_exists(scope.otherHive, kUninstallKey));

  for (const auto &[suffix, program] : kShortcuts)
    EXPECT_EQ(shortcutTarget(shortcut(scope, suffix)), dir + L"\\bin\\x64\\" + program);
}

void expectRemoved(const Scope &scope) {
  const std::wstring dir = scope.dir();
  SCOPED_TRACE(narrow(dir));
  for (const auto &[path, size] : tree_files(tree_home(Home::Plain)))
    EXPECT_FALSE(file_exists(dir + L"\\" + path)) << narrow(path);
  EXPECT_FALSE(file_exists(dir + L"\\bin")) << "its folders too, once empty";
  EXPECT_FALSE(file_exists(scope.menu()));
  EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
  EXPECT_FALSE(reg_key_exists(scope.hive, L"Software\\Tarquel\\Vek"));
  EXPECT_FALSE(reg_key_exists(scope.hive, L"Software\\Tarquel\\Vek64"));
}

struct Installer : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Installer, InstallsRunsAndUninstallsInEachScope) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    RunResult r = install(scope);
    ASSERT_EQ(r.status, 0u) << r.err;
    expectInstalled(scope);
    expect_runs_as_installed(scope.dir());

    const std::wstring mine = scope.dir() + L"\\my notes.txt";
    write_file(mine, "mine\n");
    uninstall(scope);
    expectRemoved(scope);
    EXPECT_EQ(read_file(mine), "mine\n") << "the user's file stays, and its folder";
    remove_tree(scope.dir());
  }
}

TEST_F(Installer, InstallingAgainOverItselfStillUninstallsWhole) {
  Scope scope = scopes()[1];
  const std::wstring parent = scope.dir().substr(0, scope.dir().find_last_of(L'\\'));
  RemoveDirectoryW(parent.c_str());  // left by an earlier test, when empty
  ASSERT_FALSE(file_exists(parent));
  for (int i = 0; i < 2; i++)
    ASSERT_EQ(install(scope).status, 0u) << "installation " << i + 1;
  expectInstalled(scope);
  uninstall(scope);
  expectRemoved(scope);
  EXPECT_FALSE(file_exists(scope.dir()));
  EXPECT_FALSE(file_exists(parent)) << "the folder above, which the first installation made";
}

TEST_F(Installer, CarriesTheIconAndVersionBlock) {
  const std::wstring setup = setupExe();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(setup.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(setup.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(60, 4)) << "the programs' file version";
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, kVekRevision % 65536));
  const std::string versionText = std::string(kVekMajor) + "." + kVekMinor + " " + kVekStatus +
                                  " (" + kVekYear + "-" + kVekMonth + "-" + kVekDay + ")";
  const std::pair<const wchar_t *, std::string> strings[] = {
      {L"ProductName", "Vek"},
      {L"ProductVersion", narrow(kVersion)},
      {L"FileVersion", versionText},
      {L"CompanyName", "The Vek Development Team"},
      {L"Project info", kVekReportAddress},
  };
  for (const auto &[key, expected] : strings) {
    wchar_t *text = nullptr;
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&text), &length))
      path = std::wstring(L"\\StringFileInfo\\040904E4\\") + key;
    ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&text),
                               &length))
        << narrow(key);
    EXPECT_EQ(narrow(text), expected) << narrow(key);
  }

  HMODULE image = LoadLibraryExW(setup.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  int groups = 0;
  EnumResourceNamesW(
      image, MAKEINTRESOURCEW(14),
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
        ++*reinterpret_cast<int *>(count);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&groups));
  FreeLibrary(image);
  EXPECT_GE(groups, 1) << "an icon group";
}

TEST_F(Installer, BothScopesAtOnceAreRefusedAndInstallNothing) {
  Scope scope = scopes()[1];
  RunResult r = run_line(quote_for_test(setupExe()) + L" /S /AllUsers /CurrentUser");
  EXPECT_EQ(r.status, 2u);
  EXPECT_FALSE(file_exists(scope.dir()));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// A volatile maker key makes VekSetReg fail to create its lasting keys below
// it: the installer then takes back what it had put down and says so.
TEST_F(Installer, RecordThatCannotBeWrittenLeavesNothingHalfDone) {
  Scope scope = scopes()[1];
  reg_delete_tree(HKEY_CURRENT_USER, L"Software\\Tarquel");
  HKEY maker = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tarquel", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &maker, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(maker);
  RunResult r = install(scope);
  reg_delete_tree(HKEY_CURRENT_USER, L"Software\\Tarquel");
  EXPECT_EQ(r.status, 3u);
  EXPECT_TRUE(tree_files(scope.dir()).empty());
  EXPECT_FALSE(file_exists(scope.dir()));
  EXPECT_FALSE(file_exists(scope.menu()));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey));
}

}  // namespace
