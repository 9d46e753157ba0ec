// The Windows installer, run silently in a Wine prefix of this test's own (the
// install_prefix fixture): for all users and for the current user, what it
// puts where (PATH too), that the installed tree runs, and that the
// uninstaller, once its process has ended, has taken away exactly that and
// left the user's own files; and each refusal, which changes nothing.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "package_testing.h"
#include "process.h"
#include "registry.h"
#include "shell_testing.h"
#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kLabel = kVersion + L" " + widen(kVekRegistryStage);
const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vek-" + kVersion;
const std::wstring kProduct = product_name();
const std::wstring kRecordKey = L"Software\\Tarquel\\Vek64\\" + kLabel;
const std::wstring kUserEnvironment = L"Environment";
const std::wstring kMachineEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The installer's and uninstaller's statuses, as docs/INSTALLING.md lists them.
constexpr unsigned long kBadOption = 2;
constexpr unsigned long kNotRecorded = 3;
constexpr unsigned long kInUse = 4;
constexpr unsigned long kUsersFiles = 6;
constexpr unsigned long kOtherCopy = 7;
constexpr unsigned long kBadFolder = 8;
constexpr unsigned long kOldWindows = 9;
constexpr unsigned long kPathFailed = 10;
constexpr unsigned long kBusy = 11;
constexpr unsigned long kListUnreadable = 13;
constexpr unsigned long kNoList = 15;

/// The folder that the installer puts its default folder in: Wine knows no
/// user programs folder, and the installer then takes the one Windows uses.
std::wstring baseFolder(REFKNOWNFOLDERID id) {
  std::wstring folder = knownFolder(id);
  if (folder.empty() && id == FOLDERID_UserProgramFiles)
    folder = knownFolder(FOLDERID_LocalAppData) + L"\\Programs";
  return folder;
}

/// One way of installing: the scope's option, where the files go, which hive
/// holds the records and PATH, and which Start-menu folder the shortcuts.
struct Scope {
  const char *option;
  HKEY hive;
  HKEY otherHive;
  const std::wstring *environment;  ///< the key of the scope's PATH below hive
  const KNOWNFOLDERID *programs;    ///< the Start menu's Programs folder
  const KNOWNFOLDERID *base;        ///< null: the folder comes from /D=
  std::wstring folder;              ///< with base: below it; else the full folder
  std::wstring dir() const { return base ? baseFolder(*base) + L"\\Vek\\Vek-" + kVersion : folder; }
  std::wstring menu() const { return knownFolder(*programs) + L"\\" + kProduct; }
};

std::vector<Scope> scopes() {
  return {
      {"/AllUsers", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, &kMachineEnvironment,
       &FOLDERID_CommonPrograms, &FOLDERID_ProgramFiles, L""},
      {"/CurrentUser", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, &kUserEnvironment, &FOLDERID_Programs,
       &FOLDERID_UserProgramFiles, L""},
      // A folder of the user's choice, with a blank and non-ASCII characters.
      {"/CurrentUser", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, &kUserEnvironment, &FOLDERID_Programs,
       nullptr, knownFolder(FOLDERID_LocalAppData) + L"\\" + widen("Mein Vëk ") + kVersion},
  };
}

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

/// Runs the installer silently with the options given; /D= goes last and
/// unquoted, as NSIS wants it.
RunResult install(const Scope &scope, const std::wstring &options = L"") {
  std::wstring line = quote_for_test(setupExe()) + L" /S " + widen(scope.option) + options;
  if (!scope.base)
    line += L" /D=" + scope.folder;
  return run_line(line);
}

Scope inFolder(Scope scope, const std::wstring &folder) {
  scope.base = nullptr;
  scope.folder = folder;
  return scope;
}

/// Runs the uninstaller silently; its status. When its process has ended the
/// removal is complete: nothing is waited for.
unsigned long uninstallStatus(const Scope &scope) {
  return run_line(quote_for_test(scope.dir() + L"\\Uninstall.exe") + L" /S").status;
}

void uninstall(const Scope &scope) {
  EXPECT_EQ(uninstallStatus(scope), 0u);
  EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey)) << "the uninstaller had not finished";
  EXPECT_FALSE(file_exists(scope.dir() + L"\\Uninstall.exe"));
}

std::optional<std::wstring> stringValue(HKEY hive, const std::wstring &key,
                                        const std::wstring &name) {
  auto tree = reg_read_tree(hive, key);
  if (!tree || !tree->values.count(name))
    return std::nullopt;
  return reg_string(tree->values.at(name));
}

/// The scope's PATH value as stored: its type and text (without its zero).
struct PathValue {
  DWORD type = 0;
  std::wstring text;
  bool operator==(const PathValue &) const = default;
};

std::optional<PathValue> readPath(const Scope &scope) {
  auto tree = reg_read_tree(scope.hive, *scope.environment);
  if (!tree)
    return std::nullopt;
  // Value names are case-blind: the machine's is PATH.
  auto found = std::find_if(tree->values.begin(), tree->values.end(),
                            [](const auto &v) { return _wcsicmp(v.first.c_str(), L"Path") == 0; });
  if (found == tree->values.end())
    return std::nullopt;
  const RegValue &v = found->second;
  PathValue value{v.type, std::wstring(reinterpret_cast<const wchar_t *>(v.data.data()),
                                       v.data.size() / sizeof(wchar_t))};
  while (!value.text.empty() && value.text.back() == L'\0')
    value.text.pop_back();
  return value;
}

void writePath(const Scope &scope, const PathValue &value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(scope.hive, scope.environment->c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"Path", 0, value.type, reinterpret_cast<const BYTE *>(value.text.c_str()),
                 static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

/// The scope's PATH, put back as it was when the test ends.
class PathSetAside {
 public:
  explicit PathSetAside(const Scope &scope) : scope_(scope), saved_(readPath(scope)) {}
  ~PathSetAside() {
    if (saved_) {
      writePath(scope_, *saved_);
    } else if (HKEY key = nullptr; RegOpenKeyExW(scope_.hive, scope_.environment->c_str(), 0,
                                                 KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, L"Path");
      RegCloseKey(key);
    }
  }
  PathSetAside(const PathSetAside &) = delete;
  PathSetAside &operator=(const PathSetAside &) = delete;

 private:
  Scope scope_;
  std::optional<PathValue> saved_;
};

/// A PATH of more than 4,000 characters, with variables left unexpanded.
std::wstring longPath() {
  std::wstring value = L"%SystemRoot%\\system32;%SystemRoot%;;C:\\Tools\\odd name ;";
  for (int i = 0; value.size() < 4500; i++)
    value += L"%USERPROFILE%\\a rather long folder name, number " + std::to_wstring(i) + L";";
  return value + L"C:\\last";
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

/// Makes a shortcut to target, as another installation's would be.
void makeShortcut(const std::wstring &lnk, const std::wstring &target) {
  IShellLinkW *link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void **>(&link))));
  IPersistFile *file = nullptr;
  link->SetPath(target.c_str());
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))));
  EXPECT_TRUE(SUCCEEDED(file->Save(lnk.c_str(), TRUE)));
  file->Release();
  link->Release();
}

/// Today's date as the list of installed programs keeps it: YYYYMMDD.
std::wstring today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t text[16];
  swprintf(text, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
  return text;
}

const wchar_t *const kShortcuts[][2] = {{L"", L"Vekgui.exe"}, {L" terminal", L"Vekterm.exe"}};

std::wstring shortcut(const Scope &scope, const wchar_t *suffix) {
  return scope.menu() + L"\\" + kProduct + suffix + L".lnk";
}

// The uninstaller's files beside the tree: its start, the uninstaller proper
// and the list of installed files with their sums.
const wchar_t *const kUninstallerFiles[] = {L"Uninstall.exe", L"Uninstall.dat",
                                            L"Uninstall.sha256"};

void expectInstalled(const Scope &scope) {
  const std::wstring dir = scope.dir();
  SCOPED_TRACE(narrow(dir));
  auto expected = tree_files(tree_home(Home::Plain));
  ASSERT_EQ(expected.count(L"README.txt"), 1u) << "the short guide at the top of the tree";
  auto installed = tree_files(dir);
  unsigned long long uninstallerBytes = 0;
  for (const wchar_t *name : kUninstallerFiles) {
    ASSERT_EQ(installed.count(name), 1u) << narrow(name);
    uninstallerBytes += installed.at(name);
    installed.erase(name);
  }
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
  EXPECT_EQ(*size, (bytes + uninstallerBytes + 1023) / 1024)
      << "in KiB, the tree's size and the uninstaller's";
  EXPECT_EQ(stringValue(scope.hive, kUninstallKey, L"InstallDate"), today());
  EXPECT_FALSE(reg_key_exists(scope.otherHive, kUninstallKey));

  for (const auto &[suffix, program] : kShortcuts) {
    auto [target, workingDir] = shortcutTarget(shortcut(scope, suffix));
    EXPECT_EQ(target, dir + L"\\bin\\x64\\" + program);
    EXPECT_EQ(workingDir, L"%USERPROFILE%") << "each user's own profile, not the installation";
  }
}

bool pathHas(const Scope &scope, const std::wstring &entry) {
  auto value = readPath(scope);
  return value && (L";" + value->text + L";").find(L";" + entry + L";") != std::wstring::npos;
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
  EXPECT_FALSE(pathHas(scope, dir + L"\\bin"));
}

/// Every value below key and its subkeys, by "subkey\\name", with its type.
void flatten(const RegTree &tree, const std::wstring &below,
             std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> &into) {
  for (const auto &[name, value] : tree.values)
    into[below + L"\\" + name] = {value.type, value.data};
  for (const auto &[name, sub] : tree.subkeys)
    flatten(sub, below + L"\\" + name, into);
  if (tree.values.empty() && tree.subkeys.empty())
    into[below + L"\\"] = {};  // an empty key is there too
}

/// What an installation consists of, in both scopes: its files, its
/// shortcuts, its entry, its record, and PATH.
struct Snapshot {
  std::map<std::wstring, std::string> files;
  std::map<std::wstring, std::string> menu;
  std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> registry;
  bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const Scope &scope) {
  Snapshot shot;
  shot.files = tree_contents(scope.dir());
  shot.menu = tree_contents(scope.menu());
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::wstring prefix = hive == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM";
    for (const std::wstring &key : {kUninstallKey, std::wstring(L"Software\\Tarquel")})
      if (auto tree = reg_read_tree(hive, key))
        flatten(*tree, prefix + L"\\" + key, shot.registry);
  }
  if (auto path = readPath(scope))
    shot.registry[L"PATH"] = {path->type, std::vector<BYTE>(path->text.begin(), path->text.end())};
  return shot;
}

/// Explains which parts of two snapshots differ.
std::string differences(const Snapshot &before, const Snapshot &after) {
  return map_differences(before.files, after.files, "file") +
         map_differences(before.menu, after.menu, "shortcut") +
         map_differences(before.registry, after.registry, "registry");
}

#define EXPECT_UNCHANGED(before, after) \
  EXPECT_TRUE((before) == (after)) << differences((before), (after))

struct Installer : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    installer_reports_windows(L"win10");
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Installer, InstallsRunsAndUninstallsInEachScope) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    PathSetAside path(scope);
    const bool hadPath = readPath(scope).has_value();
    RunResult r = install(scope);
    ASSERT_EQ(r.status, 0u) << r.err;
    expectInstalled(scope);
    expect_runs_as_installed(scope.dir());
    EXPECT_TRUE(pathHas(scope, scope.dir() + L"\\bin"));
    EXPECT_EQ(dwordValue(scope.hive, kUninstallKey, L"VekAddedPath"), hadPath ? 1u : 2u)
        << "2: it made the PATH value for its entry";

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
  PathSetAside path(scope);
  const std::wstring parent = scope.dir().substr(0, scope.dir().find_last_of(L'\\'));
  RemoveDirectoryW(parent.c_str());  // left by an earlier test, when empty
  ASSERT_FALSE(file_exists(parent));
  for (int i = 0; i < 2; i++)
    ASSERT_EQ(install(scope).status, 0u) << "installation " << i + 1;
  expectInstalled(scope);
  auto value = readPath(scope);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text.find(scope.dir() + L"\\bin"), value->text.rfind(scope.dir() + L"\\bin"))
      << "on PATH once";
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
  // The product without its version: "Vek", with the stand-ins' note where they are packed.
  const std::string product = narrow(product_name());
  const std::string version = narrow(kVersion);
  const std::pair<const wchar_t *, std::string> strings[] = {
      {L"ProductName", "Vek" + product.substr(product.find(version) + version.size())},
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
    ASSERT_TRUE(
        VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&text), &length))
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
  // Below folders that the installer makes, and takes back too.
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\made by setup";
  Scope scope = inFolder(scopes()[1], top + L"\\one\\Vek");
  remove_tree(top);
  PathSetAside path(scope);
  auto pathBefore = readPath(scope);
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
  EXPECT_FALSE(file_exists(top)) << "the folders it made above the installation";
  EXPECT_FALSE(file_exists(scope.menu()));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_EQ(readPath(scope), pathBefore);
}

// PATH keeps its type and every other entry byte for byte, however long; an
// entry that was there before stays, both on install and on uninstall.
TEST_F(Installer, PathGainsExactlyOneEntryAndLosesExactlyThatOne) {
  for (const Scope &scope : {scopes()[0], scopes()[2]}) {
    SCOPED_TRACE(scope.option);
    PathSetAside aside(scope);
    const std::wstring bin = scope.dir() + L"\\bin";
    const PathValue before{REG_EXPAND_SZ, longPath()};
    writePath(scope, before);
    ASSERT_EQ(install(scope).status, 0u);
    EXPECT_EQ(readPath(scope), (PathValue{REG_EXPAND_SZ, before.text + L";" + bin}));
    uninstall(scope);
    EXPECT_EQ(readPath(scope), before);
    remove_tree(scope.dir());

    const PathValue already{REG_SZ, before.text + L";" + bin + L"\\;C:\\after"};
    writePath(scope, already);
    ASSERT_EQ(install(scope).status, 0u);
    EXPECT_EQ(readPath(scope), already) << "not added twice";
    EXPECT_EQ(dwordValue(scope.hive, kUninstallKey, L"VekAddedPath"), 0u);
    uninstall(scope);
    EXPECT_EQ(readPath(scope), already) << "the user's own entry stays";
    remove_tree(scope.dir());

    writePath(scope, before);
    ASSERT_EQ(install(scope, L" /NoPath").status, 0u);
    EXPECT_EQ(readPath(scope), before);
    uninstall(scope);
    EXPECT_EQ(readPath(scope), before);
    remove_tree(scope.dir());
  }
}

// A second folder of the same version for the same users is refused; an
// uninstaller leaves the records, the entry and the shortcuts that name
// another folder (as an earlier installer's second copy left them).
TEST_F(Installer, EachCopyTouchesOnlyItsOwn) {
  const std::wstring root = knownFolder(FOLDERID_LocalAppData);
  Scope a = inFolder(scopes()[1], root + L"\\VA\\Vek");
  Scope b = inFolder(scopes()[1], root + L"\\VB\\Vek");
  PathSetAside path(a);
  ASSERT_EQ(install(a).status, 0u);
  RunResult second = install(b);
  EXPECT_EQ(second.status, kOtherCopy);
  EXPECT_FALSE(file_exists(b.dir()));
  EXPECT_EQ(stringValue(a.hive, kUninstallKey, L"InstallLocation"), a.dir());

  // What a second copy made by an earlier installer looked like.
  copy_tree(a.dir(), b.dir());
  reg_set_string(a.hive, kUninstallKey, L"InstallLocation", b.dir());
  reg_set_string(a.hive, kRecordKey, L"InstallPath", b.dir());
  for (const auto &[suffix, program] : kShortcuts)
    makeShortcut(shortcut(a, suffix), b.dir() + L"\\bin\\x64\\" + program);
  EXPECT_EQ(uninstallStatus(a), 0u);
  EXPECT_FALSE(file_exists(a.dir()));
  EXPECT_EQ(stringValue(a.hive, kUninstallKey, L"InstallLocation"), b.dir());
  EXPECT_EQ(stringValue(a.hive, kRecordKey, L"InstallPath"), b.dir());
  for (const auto &[suffix, program] : kShortcuts)
    EXPECT_EQ(shortcutTarget(shortcut(a, suffix)).first, b.dir() + L"\\bin\\x64\\" + program);
  EXPECT_TRUE(pathHas(a, a.dir() + L"\\bin")) << "the entry named VB: VA's PATH entry stays too";

  reg_set_string(a.hive, kRecordKey, L"InstallPath", b.dir());
  uninstall(b);
  expectRemoved(b);
  remove_tree(root + L"\\VA");
  remove_tree(root + L"\\VB");
}

/// A program of the installation, kept running while it lives.
class RunningProgram {
 public:
  explicit RunningProgram(const std::wstring &program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = quote_for_test(program) + L" -e \"wait 60\"";
    started_ = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                              CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_);
    Sleep(1500);  // until it has loaded the engine
  }
  ~RunningProgram() { stop(); }
  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;
  bool started() const { return started_; }
  void stop() {
    if (!started_)
      return;
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    started_ = false;
    Sleep(500);  // until Wine has let its files go
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Wine, as Windows, refuses to open a running program's file for writing
// (sharing violation): installer and uninstaller find out before they change
// anything, and silently end with 4.
TEST_F(Installer, ProgramsRunningChangeNothing) {
  Scope scope = scopes()[1];
  PathSetAside path(scope);
  ASSERT_EQ(install(scope).status, 0u);
  const auto files = tree_contents(scope.dir());
  const auto entry = reg_read_tree(scope.hive, kUninstallKey);
  {
    RunningProgram vek(scope.dir() + L"\\bin\\x64\\Vekscript.exe");
    ASSERT_TRUE(vek.started());
    EXPECT_EQ(install(scope).status, kInUse);
    EXPECT_EQ(uninstallStatus(scope), kInUse);
    EXPECT_EQ(tree_contents(scope.dir()), files) << "the uninstaller's start is back in its place";
    auto after = reg_read_tree(scope.hive, kUninstallKey);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->values.size(), entry->values.size());
    EXPECT_TRUE(reg_key_exists(scope.hive, kRecordKey));
    EXPECT_TRUE(pathHas(scope, scope.dir() + L"\\bin"));
    EXPECT_TRUE(file_exists(shortcut(scope, L"")));
  }
  uninstall(scope);
  expectRemoved(scope);
  remove_tree(scope.dir());
}

// The installer refuses a folder holding files of the installation's names
// that are not an installation's; the uninstaller removes only files that are
// still as installed.
TEST_F(Installer, TheUsersFilesAreNeverOverwrittenNorRemoved) {
  Scope scope = inFolder(scopes()[1], knownFolder(FOLDERID_LocalAppData) + L"\\users files\\Vek");
  PathSetAside path(scope);
  const std::pair<const wchar_t *, const char *> owns[] = {
      {L"Uninstall.exe", "my own uninstaller\n"},
      {L"etc\\Vekcmd_environ", "MY_SETTING=1\n"},
  };
  for (const auto &[name, content] : owns) {
    SCOPED_TRACE(narrow(name));
    remove_tree(scope.dir());
    write_file(scope.dir() + L"\\" + name, content);
    EXPECT_EQ(install(scope).status, kUsersFiles);
    EXPECT_EQ(tree_contents(scope.dir()), (std::map<std::wstring, std::string>{{name, content}}));
    EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
    EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  }
  remove_tree(scope.dir());

  ASSERT_EQ(install(scope).status, 0u);
  const std::wstring environFile = scope.dir() + L"\\etc\\Vekcmd_environ";
  const std::string shipped = read_file(environFile);
  write_file(environFile, shipped + "MY_SETTING=1\n");
  const std::string edited = read_file(environFile);
  // A repair keeps the configuration the user edited, the new default beside it.
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(install(scope).status, 0u) << "repair " << i + 1;
    EXPECT_EQ(read_file(environFile), edited);
    EXPECT_EQ(read_file(environFile + L".new"), shipped);
  }
  uninstall(scope);
  EXPECT_EQ(tree_contents(scope.dir()),
            (std::map<std::wstring, std::string>{{L"etc\\Vekcmd_environ", edited}}))
      << "the edited file stays, nothing else (its .new was the installer's)";
  EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\users files");
}

// VekSetReg.exe deleted by hand: the uninstaller removes the record with its
// own copy.
TEST_F(Installer, RecordGoesEvenWithoutTheInstalledVekSetReg) {
  Scope scope = scopes()[1];
  PathSetAside path(scope);
  ASSERT_EQ(install(scope).status, 0u);
  ASSERT_TRUE(DeleteFileW((scope.dir() + L"\\bin\\x64\\VekSetReg.exe").c_str()));
  uninstall(scope);
  expectRemoved(scope);
  EXPECT_FALSE(file_exists(scope.dir()));
}

// Folders that cannot be used, and Windows older than 10 1903, are refused
// before anything is written.
TEST_F(Installer, RefusalsChangeNothing) {
  Scope scope = scopes()[1];
  const std::wstring local = knownFolder(FOLDERID_LocalAppData);
  const std::wstring longFolder = local + L"\\" + std::wstring(252 - local.size() - 1, L'x');
  ASSERT_EQ(longFolder.size(), 252u);
  const struct {
    const char *what;
    std::wstring tail;
    const wchar_t *windows;
    unsigned long status;
  } cases[] = {
      {"quoted /D=", L" /D=\"" + local + L"\\quoted\"", L"win10", kBadFolder},
      {"quoted /D= with a blank", L" \"/D=" + local + L"\\quoted one\"", L"win10", kBadFolder},
      {"252 characters", L" /D=" + longFolder, L"win10", kBadFolder},
      {"Windows 8.1", L"", L"win81", kOldWindows},
      {"Windows 7, the prefix's own", L"", L"", kOldWindows},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    installer_reports_windows(c.windows);
    RunResult r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser" + c.tail);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(file_exists(scope.dir()));
    EXPECT_FALSE(file_exists(local + L"\\quoted"));
    EXPECT_FALSE(file_exists(longFolder));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey));
  }
  installer_reports_windows(L"win10");
}

// On another drive than the temporary folder the uninstaller's start cannot
// move out of the installation: everything else goes, and it goes with its
// folder when Windows next starts. (Z:\dev\shm is another file system here,
// so Wine cannot rename across it either.)
TEST_F(Installer, UninstallerOnAnotherDriveGoesAtTheNextStart) {
  const std::wstring shm = L"Z:\\dev\\shm";
  if (!file_exists(shm))
    GTEST_SKIP() << "no " << narrow(shm);
  // The folder is the machine's, shared by every Wine prefix (whose process
  // ids repeat one another's): one of its own for each run of the test.
  const std::wstring top = shm + L"\\vek-installer-test-" + std::to_wstring(GetCurrentProcessId()) +
                           L"-" + std::to_wstring(std::random_device{}());
  Scope scope = inFolder(scopes()[1], top + L"\\Vek");
  remove_tree(top);
  PathSetAside path(scope);
  ASSERT_EQ(install(scope).status, 0u);
  EXPECT_EQ(uninstallStatus(scope), 0u);
  EXPECT_EQ(tree_files(scope.dir()),
            (std::map<std::wstring, unsigned long long>{
                {L"Uninstall.exe", tree_files(scope.dir()).begin()->second}}));
  EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
  EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  auto session = reg_read_tree(HKEY_LOCAL_MACHINE,
                               L"SYSTEM\\CurrentControlSet\\Control\\Session Manager");
  ASSERT_TRUE(session && session->values.count(L"PendingFileRenameOperations"));
  const RegValue &pending = session->values.at(L"PendingFileRenameOperations");
  std::wstring names(reinterpret_cast<const wchar_t *>(pending.data.data()),
                     pending.data.size() / sizeof(wchar_t));
  EXPECT_NE(names.find(scope.dir() + L"\\Uninstall.exe"), std::wstring::npos);
  remove_tree(top);
}

// A PATH that is not a string is left as it is, and the installation is
// taken back: status 10.
TEST_F(Installer, PathThatCannotBeEditedLeavesNothingInstalled) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  const PathValue odd{REG_BINARY, L"C:\\not a string"};
  writePath(scope, odd);
  EXPECT_EQ(install(scope).status, 10u);
  EXPECT_EQ(readPath(scope), odd);
  EXPECT_FALSE(file_exists(scope.dir()));
  EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
  EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  EXPECT_FALSE(file_exists(scope.menu()));
}

// A repair (an installation into the folder of a working one) that fails
// takes back only what it did: the earlier installation stays whole, files,
// entry, record, PATH and shortcuts.
TEST_F(Installer, FailedRepairLeavesTheEarlierInstallationAsItWas) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  ASSERT_EQ(install(scope).status, 0u);
  const Snapshot before = snapshot(scope);
  ASSERT_FALSE(before.files.empty());
  const auto pathInstalled = readPath(scope);
  {
    SCOPED_TRACE("the list of installed files cannot be written: 3");
    // A folder where the new list is written first.
    const std::wstring blocker = scope.dir() + L"\\Uninstall.sha256.new";
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    EXPECT_EQ(install(scope).status, kNotRecorded);
    RemoveDirectoryW(blocker.c_str());
    EXPECT_UNCHANGED(before, snapshot(scope));
  }
  {
    SCOPED_TRACE("PATH cannot be changed: 10");
    const PathValue odd{REG_BINARY, L"C:\\not a string"};
    writePath(scope, odd);
    Snapshot binaryPath = snapshot(scope);
    EXPECT_EQ(install(scope).status, kPathFailed);
    EXPECT_UNCHANGED(binaryPath, snapshot(scope));
  }
  writePath(scope, *pathInstalled);
  uninstall(scope);
  expectRemoved(scope);
  remove_tree(scope.dir());
}

/// Holds the mutex that installer and uninstaller take for their whole run.
class RunMutex {
 public:
  RunMutex() : h_(CreateMutexW(nullptr, TRUE, L"Global\\Vek-setup")) {}
  ~RunMutex() {
    ReleaseMutex(h_);
    CloseHandle(h_);
  }
  RunMutex(const RunMutex &) = delete;
  RunMutex &operator=(const RunMutex &) = delete;
  bool ok() const { return h_ && GetLastError() != ERROR_ALREADY_EXISTS; }

 private:
  HANDLE h_;
};

// One installer or uninstaller of Vek at a time: while another holds the
// run's mutex each ends with 11 and changes nothing; started together, one
// waits for nothing and the machine is left in one whole state.
TEST_F(Installer, OneInstallerOrUninstallerAtATime) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  {
    RunMutex held;
    ASSERT_TRUE(held.ok());
    const Snapshot nothing = snapshot(scope);
    EXPECT_EQ(install(scope).status, kBusy);
    EXPECT_UNCHANGED(nothing, snapshot(scope));
  }
  ASSERT_EQ(install(scope).status, 0u);
  {
    RunMutex held;
    const Snapshot installed = snapshot(scope);
    EXPECT_EQ(install(scope).status, kBusy);
    EXPECT_EQ(uninstallStatus(scope), kBusy);
    EXPECT_UNCHANGED(installed, snapshot(scope));
  }
  // A silent reinstall and a silent uninstall started together, at offsets.
  for (int offset : {0, 150, 400, 900}) {
    SCOPED_TRACE("offset " + std::to_string(offset) + " ms");
    if (!file_exists(scope.dir() + L"\\Uninstall.exe")) {
      ASSERT_EQ(install(scope).status, 0u);
    }
    unsigned long installed = 0, uninstalled = 0;
    std::thread reinstall([&] { installed = install(scope).status; });
    Sleep(offset);
    uninstalled = uninstallStatus(scope);
    reinstall.join();
    EXPECT_TRUE(installed == 0 || installed == kBusy) << installed;
    EXPECT_TRUE(uninstalled == 0 || uninstalled == kBusy) << uninstalled;
    EXPECT_TRUE(installed == 0 || uninstalled == 0) << "one of them ran";
    if (reg_key_exists(scope.hive, kUninstallKey)) {
      expectInstalled(scope);
      EXPECT_TRUE(pathHas(scope, scope.dir() + L"\\bin"));
    } else {
      expectRemoved(scope);
    }
  }
  if (file_exists(scope.dir() + L"\\Uninstall.exe"))
    uninstall(scope);
  expectRemoved(scope);
  remove_tree(scope.dir());
}

// The list of installed files is read as an editor may have left it (a
// byte-order mark, CR LF); a list that cannot be read makes the uninstaller
// refuse with 13 and change nothing; a read-only installed file goes.
TEST_F(Installer, TheListOfInstalledFilesIsCheckedBeforeAnythingGoes) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  const std::wstring list = scope.dir() + L"\\Uninstall.sha256";
  ASSERT_EQ(install(scope).status, 0u);
  const std::string listed = read_file(list);
  write_file(list, listed + "not a line of the list\n");
  const Snapshot damaged = snapshot(scope);
  EXPECT_EQ(uninstallStatus(scope), kListUnreadable);
  EXPECT_UNCHANGED(damaged, snapshot(scope));
  const std::wstring logFile = knownFolder(FOLDERID_LocalAppData) + L"\\uninstall " +
                               widen("l\xc3\xb6g") + L".txt";
  EXPECT_EQ(
      run_line(quote_for_test(scope.dir() + L"\\Uninstall.exe") + L" /S /LOG=" + logFile).status,
      kListUnreadable);
  EXPECT_NE(narrow(read_utf16_file(logFile)).find("unreadable"), std::string::npos);
  DeleteFileW(logFile.c_str());

  std::string edited = "\xef\xbb\xbf";
  for (char c : listed)
    edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_file(list, edited);
  const std::wstring readOnly = scope.dir() + L"\\etc\\Vekcmd_environ";
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  uninstall(scope);
  expectRemoved(scope);
  EXPECT_FALSE(file_exists(scope.dir())) << "the read-only file went too";
}

// Removal never passes through a junction: a junction inside the folder that
// the list names leads outside the installation, and what is there stays.
TEST_F(Installer, RemovalNeverPassesThroughAJunction) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  ASSERT_EQ(install(scope).status, 0u);
  const std::wstring outside = knownFolder(FOLDERID_LocalAppData) + L"\\outside share";
  remove_tree(outside);
  copy_tree(scope.dir() + L"\\share", outside);
  remove_tree(scope.dir() + L"\\share");
  if (!make_junction(scope.dir() + L"\\share", outside)) {
    copy_tree(outside, scope.dir() + L"\\share");
    remove_tree(outside);
    uninstall(scope);
    GTEST_SKIP() << "this Windows makes no junctions";
  }
  const auto theirs = tree_contents(outside);
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(uninstallStatus(scope), 0u);
  EXPECT_EQ(tree_contents(outside), theirs) << "nothing behind the junction went";
  RemoveDirectoryW((scope.dir() + L"\\share").c_str());
  remove_tree(outside);
  remove_tree(scope.dir());
}

// Every outcome has its status: a file named bin where the installation's
// folder goes is the user's (6); an uninstall without the list of installed
// files removes the records and no file (15); /LOG= writes what was done.
TEST_F(Installer, EveryOutcomeHasItsStatusAndItsLog) {
  Scope scope = inFolder(scopes()[1], knownFolder(FOLDERID_LocalAppData) + L"\\outcomes\\Vek");
  PathSetAside aside(scope);
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\outcomes");
  write_file(scope.dir() + L"\\bin", "my own file named bin\n");
  const Snapshot mine = snapshot(scope);
  EXPECT_EQ(install(scope).status, kUsersFiles);
  EXPECT_UNCHANGED(mine, snapshot(scope));
  DeleteFileW((scope.dir() + L"\\bin").c_str());

  const std::wstring logFile = knownFolder(FOLDERID_LocalAppData) + L"\\outcomes\\" +
                               widen("setup l\xc3\xb6g") + L".txt";
  RunResult r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser /LOG=" + logFile +
                         L" /D=" + scope.dir());
  ASSERT_EQ(r.status, 0u);
  const std::string log = narrow(read_utf16_file(logFile));
  EXPECT_NE(log.find("Installed"), std::string::npos) << log;
  EXPECT_NE(log.find(narrow(scope.dir())), std::string::npos) << log;
  // The installation's size in KiB, which the helper answers, was shown as a
  // bare number among the steps.
  std::istringstream steps(log);
  for (std::string line; std::getline(steps, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    EXPECT_FALSE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
        << "a bare number among the steps: " << line;
  }

  // As an earlier build of the installer left it: no list of installed files.
  ASSERT_TRUE(DeleteFileW((scope.dir() + L"\\Uninstall.sha256").c_str()));
  const Snapshot earlier = snapshot(scope);
  r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser /LOG=" + logFile + L" /D=" +
               scope.dir());
  EXPECT_EQ(r.status, kUsersFiles);
  EXPECT_NE(narrow(read_utf16_file(logFile)).find("An earlier installation of " + narrow(kProduct)),
            std::string::npos);
  EXPECT_UNCHANGED(earlier, snapshot(scope));
  DeleteFileW(logFile.c_str());
  const auto files = tree_contents(scope.dir());
  EXPECT_EQ(uninstallStatus(scope), kNoList);
  EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
  EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  EXPECT_FALSE(file_exists(scope.menu()));
  auto left = tree_contents(scope.dir());
  auto expected = files;
  expected.erase(L"Uninstall.exe");
  left.erase(L"Uninstall.exe");  // until Windows next starts, where it cannot move
  EXPECT_EQ(left, expected) << "no file was removed";
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\outcomes");
}

// The folder is named once, by its identity: /D= values that cannot be a
// folder are refused with 8 (an option after /D= too), a misspelt option
// with 2, and nothing is changed; a folder given through another spelling
// is recorded in its full, long form, and uninstalls whole.
TEST_F(Installer, TheFolderIsNamedOnceByItsIdentity) {
  const std::wstring local = knownFolder(FOLDERID_LocalAppData);
  const std::wstring root = local + L"\\named once";
  remove_tree(root);
  write_file(root + L"\\a file", "mine\n");
  const Scope fallback = scopes()[1];
  const struct {
    const char *what;
    std::wstring tail;
    unsigned long status;
  } refused[] = {
      {"relative", L" /D=Vek", kBadFolder},
      {"forward slashes", L" /D=" + root + L"/Vek", kBadFolder},
      {"no such drive", L" /D=Q:\\Vek", kBadFolder},
      {"an existing file", L" /D=" + root + L"\\a file", kBadFolder},
      {"below an existing file", L" /D=" + root + L"\\a file\\Vek", kBadFolder},
      {"a drive's root", L" /D=C:\\", kBadFolder},
      {"an unreachable share", L" /D=\\\\no-such-host\\share\\Vek", kBadFolder},
      {"an option after /D=", L" /D=" + root + L"\\Vek /AllUsers", kBadFolder},
      {"/S after /D=", L" /D=" + root + L"\\Vek /S", kBadFolder},
      {"a misspelt option", L" /NoPth /D=" + root + L"\\Vek", kBadOption},
      {"an unknown option", L" /Quiet", kBadOption},
  };
  const Snapshot before = snapshot(fallback);
  const auto rootBefore = tree_contents(root);
  for (const auto &c : refused) {
    SCOPED_TRACE(c.what);
    RunResult r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser" + c.tail);
    EXPECT_EQ(r.status, c.status);
    EXPECT_UNCHANGED(before, snapshot(fallback));
    EXPECT_EQ(tree_contents(root), rootBefore);
    EXPECT_FALSE(file_exists(root + L"\\Vek"));
    EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstallKey));
  }

  // Other spellings of root\Vek: each installs there, recorded as root\Vek.
  ASSERT_TRUE(CreateDirectoryW((root + L"\\a long folder name").c_str(), nullptr));
  const std::wstring shortParent = short_path(root + L"\\a long folder name");
  const Scope scope = inFolder(fallback, root + L"\\a long folder name\\Vek");
  PathSetAside aside(scope);
  for (const std::wstring &spelling : {
           root + L"\\a long folder name\\..\\a long folder name\\Vek",
           root + L"\\\\a long folder name\\Vek\\",
           root + L"\\a long folder name\\Vek.",
           L"\\\\?\\" + root + L"\\a long folder name\\Vek",
           shortParent + L"\\Vek",
       }) {
    SCOPED_TRACE(narrow(spelling));
    RunResult r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser /D=" + spelling);
    ASSERT_EQ(r.status, 0u);
    expectInstalled(scope);
    EXPECT_TRUE(pathHas(scope, scope.dir() + L"\\bin"));
    uninstall(scope);
    expectRemoved(scope);
    EXPECT_FALSE(file_exists(scope.dir()));
  }

  // One folder for both scopes: refused (7), nothing changed.
  ASSERT_EQ(install(scope).status, 0u);
  {
    const Snapshot installed = snapshot(scope);
    Scope allUsers = inFolder(scopes()[0], scope.dir());
    PathSetAside machinePath(allUsers);
    EXPECT_EQ(install(allUsers).status, kOtherCopy);
    EXPECT_UNCHANGED(installed, snapshot(scope));
    EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstallKey));
  }
  // Uninstalled through another drive letter for the same folder (Wine 8's
  // DefineDosDevice reaches no other process: then through its own).
  const std::wstring otherDrive = L"V:\\a long folder name\\Vek\\Uninstall.exe";
  if (DefineDosDeviceW(0, L"V:", root.c_str()) && file_exists(otherDrive)) {
    RunResult r = run_line(quote_for_test(otherDrive) + L" /S");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.status, 0u);
  } else {
    uninstall(scope);
  }
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"V:", nullptr);
  expectRemoved(scope);
  EXPECT_FALSE(file_exists(shortcut(scope, L"")));
  remove_tree(root);
}

/// A PATH value that the installer cannot read as one (not a string): adding
/// the installation's bin folder to it fails (10).
const PathValue kUnreadablePath{REG_BINARY, L"C:\\A"};

// A repair that fails puts the earlier installation back byte for byte: the
// new default that an earlier repair put beside the user's edit stays, and
// so does a folder of the installation that the user had emptied.
TEST_F(Installer, AFailedRepairPutsBackByteForByte) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  const std::wstring dir = scope.dir();
  ASSERT_EQ(install(scope).status, 0u);
  write_file(dir + L"\\etc\\Vekcmd_environ", "MY_SETTING=1\n");
  ASSERT_EQ(install(scope).status, 0u);
  ASSERT_TRUE(file_exists(dir + L"\\etc\\Vekcmd_environ.new"));
  // The folder of the deepest file, emptied.
  std::wstring deepest;
  for (const auto &[path, size] : tree_files(dir))
    if (std::count(path.begin(), path.end(), L'\\') >
        std::count(deepest.begin(), deepest.end(), L'\\'))
      deepest = path;
  const std::wstring emptied = dir + L"\\" + deepest.substr(0, deepest.rfind(L'\\'));
  for (const auto &[path, size] : tree_files(emptied))
    ASSERT_TRUE(DeleteFileW((emptied + L"\\" + path).c_str()));
  ASSERT_TRUE(file_exists(emptied));
  writePath(scope, kUnreadablePath);
  const Snapshot before = snapshot(scope);
  EXPECT_EQ(install(scope).status, kPathFailed);
  EXPECT_UNCHANGED(before, snapshot(scope));
  EXPECT_TRUE(file_exists(emptied)) << "the empty folder of the earlier installation stays";
  writePath(scope, {REG_EXPAND_SZ, L"C:\\A"});
  EXPECT_EQ(uninstallStatus(scope), 0u);
  remove_tree(dir);
}

// A fresh installation that fails leaves nothing behind, not even the
// maker's key that VekSetReg made before PATH failed.
TEST_F(Installer, AFreshInstallThatFailsLeavesNothing) {
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\fails fresh";
  Scope scope = inFolder(scopes()[1], top + L"\\Vek");
  remove_tree(top);
  PathSetAside aside(scope);
  reg_delete_tree(HKEY_CURRENT_USER, L"Software\\Tarquel");
  writePath(scope, kUnreadablePath);
  const Snapshot before = snapshot(scope);
  EXPECT_EQ(install(scope).status, kPathFailed);
  EXPECT_UNCHANGED(before, snapshot(scope));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel")) << "not even empty";
  EXPECT_FALSE(file_exists(top)) << "nor the folders it made";
}

// The uninstaller removes the installation's folder only when the installer
// made it: one that was there before (empty, as the user's Documents may
// be) stays, and so do its repairs' records of it.
TEST_F(Installer, TheUninstallerRemovesOnlyAFolderThatTheInstallerMade) {
  const std::wstring mine = knownFolder(FOLDERID_LocalAppData) + L"\\" + widen("my f\xc3\xb6lder");
  Scope scope = inFolder(scopes()[1], mine);
  PathSetAside aside(scope);
  remove_tree(mine);
  ASSERT_TRUE(CreateDirectoryW(mine.c_str(), nullptr));
  ASSERT_EQ(install(scope).status, 0u);
  ASSERT_EQ(install(scope).status, 0u) << "a repair, which keeps what the first run found";
  uninstall(scope);
  EXPECT_TRUE(file_exists(mine)) << "the folder that was there before stays";
  EXPECT_TRUE(tree_files(mine).empty()) << "empty, as it was";
  ASSERT_TRUE(RemoveDirectoryW(mine.c_str()));
  ASSERT_EQ(install(scope).status, 0u);
  uninstall(scope);
  EXPECT_FALSE(file_exists(mine)) << "the folder the installer made goes";
}

// A run cut short while the installation's folders had a pending name (an
// install putting its journal in them, an uninstall or a take-back removing
// them with the journal in them) leaves them beside their place: the next run
// removes them (never a folder of that name that holds anything else), and
// the folders it makes itself are its own, which its uninstall removes.
TEST_F(Installer, FoldersOfARunCutShortUnderAPendingNameAreNotTakenForTheUsers) {
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\" + widen("cut sh\xc3\xb6rt");
  const std::wstring pending = top + L".vek~";
  Scope scope = inFolder(scopes()[1], top + L"\\Vek");
  PathSetAside aside(scope);
  remove_tree(top);
  for (const wchar_t *journal : {L"Setup.journal.vek~", L"Uninstall.journal"}) {
    remove_tree(pending);
    for (const wchar_t *folder : {L"", L"\\Vek", L"\\Vek\\Setup.aside"})
      ASSERT_TRUE(CreateDirectoryW((pending + folder).c_str(), nullptr));
    write_file(pending + L"\\Vek\\" + journal, "kind install\nhi");
    ASSERT_EQ(install(scope).status, 0u) << narrow(journal);
    EXPECT_FALSE(file_exists(pending)) << "what the run cut short left goes: " << narrow(journal);
    uninstall(scope);
    EXPECT_FALSE(file_exists(top)) << "the folders this run made go with its uninstall";
    EXPECT_FALSE(file_exists(pending)) << "and leave nothing under a pending name";
  }

  ASSERT_TRUE(CreateDirectoryW(pending.c_str(), nullptr));
  write_file(pending + L"\\notes.txt", "mine");
  ASSERT_EQ(install(scope).status, 0u);
  EXPECT_EQ(read_file(pending + L"\\notes.txt"), "mine") << "a folder of the user's stays";
  uninstall(scope);
  EXPECT_FALSE(file_exists(top));
  EXPECT_EQ(read_file(pending + L"\\notes.txt"), "mine");
  remove_tree(pending);
}

// PATH comes back exactly as it was: its separators (trailing, doubled, alone)
// and, when the installer made the value, no value at all; another spelling
// of the folder is the folder; a reinstall without PATH takes the installer's
// own entry away.
TEST_F(Installer, PathComesBackExactlyAsItWas) {
  Scope scope = scopes()[2];
  PathSetAside aside(scope);
  const std::wstring bin = scope.dir() + L"\\bin";
  for (const std::wstring &text : {std::wstring(L"C:\\A;C:\\B;"), std::wstring(L"C:\\A;;C:\\B;;"),
                                   std::wstring(L";"), std::wstring(L"")}) {
    SCOPED_TRACE(narrow(text));
    const PathValue before{REG_EXPAND_SZ, text};
    writePath(scope, before);
    ASSERT_EQ(install(scope).status, 0u);
    EXPECT_TRUE(pathHas(scope, bin));
    uninstall(scope);
    EXPECT_EQ(readPath(scope), before);
    remove_tree(scope.dir());
  }
  {
    SCOPED_TRACE("no PATH value before");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(scope.hive, scope.environment->c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    RegDeleteValueW(key, L"Path");
    RegCloseKey(key);
    ASSERT_EQ(install(scope).status, 0u);
    EXPECT_EQ(readPath(scope), (PathValue{REG_EXPAND_SZ, bin}));
    uninstall(scope);
    EXPECT_EQ(readPath(scope), std::nullopt) << "the value the installer made goes";
    remove_tree(scope.dir());
  }
  {
    SCOPED_TRACE("other spellings of the folder");
    const std::wstring local = knownFolder(FOLDERID_LocalAppData);
    ASSERT_EQ(scope.dir().rfind(local, 0), 0u);
    std::wstring slashes = bin;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    for (const std::wstring &spelling :
         {L"%LOCALAPPDATA%" + bin.substr(local.size()), slashes, std::wstring()}) {
      SCOPED_TRACE(narrow(spelling));
      ASSERT_EQ(install(scope, L" /NoPath").status, 0u);  // the folder exists: its 8.3 form
      const std::wstring written = spelling.empty() ? short_path(bin) : spelling;
      const PathValue theirs{REG_EXPAND_SZ, L"C:\\A;" + written};
      writePath(scope, theirs);
      ASSERT_EQ(install(scope).status, 0u);
      EXPECT_EQ(readPath(scope), theirs) << "not added a second time";
      uninstall(scope);
      EXPECT_EQ(readPath(scope), theirs) << "the user's own entry stays";
      remove_tree(scope.dir());
    }
  }
  {
    SCOPED_TRACE("a reinstall without PATH");
    const PathValue before{REG_EXPAND_SZ, L"C:\\A"};
    writePath(scope, before);
    ASSERT_EQ(install(scope).status, 0u);
    EXPECT_TRUE(pathHas(scope, bin));
    ASSERT_EQ(install(scope, L" /NoPath").status, 0u);
    EXPECT_EQ(readPath(scope), before) << "its own entry taken away";
    EXPECT_EQ(dwordValue(scope.hive, kUninstallKey, L"VekAddedPath"), 0u);
    uninstall(scope);
    EXPECT_EQ(readPath(scope), before);
    remove_tree(scope.dir());
  }
}

// Several versions side by side: the one just installed comes first among
// Vek's entries on PATH (other programs' keep their place), and uninstalling
// the older leaves the newer one's record current.
TEST_F(Installer, TheVersionJustInstalledComesFirst) {
  Scope scope = scopes()[1];
  PathSetAside aside(scope);
  // Another version's installation: its tree, its PATH entry and its record.
  const std::wstring other = knownFolder(FOLDERID_LocalAppData) + L"\\Other Vek\\Vek-4.7.0";
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\Other Vek");
  for (const wchar_t *program : {L"\\bin\\Vek.exe", L"\\bin\\x64\\Vek.exe"})
    write_file(other + program, "another version\n");
  const PathValue before{REG_EXPAND_SZ, L"C:\\A;" + other + L"\\bin;C:\\B"};
  writePath(scope, before);
  const std::wstring otherLabel = L"4.7.0 " + widen(kVekRegistryStage);
  for (const wchar_t *product : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"}) {
    const std::wstring key = product;
    reg_set_string(scope.hive, key, L"InstallPath", other);
    reg_set_string(scope.hive, key, L"Current Version", otherLabel);
    reg_set_string(scope.hive, key + L"\\" + otherLabel, L"InstallPath", other);
  }
  auto records = reg_read_tree(scope.hive, L"Software\\Tarquel");
  ASSERT_TRUE(records);

  ASSERT_EQ(install(scope).status, 0u);
  EXPECT_EQ(readPath(scope), (PathValue{REG_EXPAND_SZ, L"C:\\A;" + scope.dir() + L"\\bin;" + other +
                                                           L"\\bin;C:\\B"}));
  const auto kept = [&](const char *why) {
    Snapshot left = snapshot(scope), expected = left;
    expected.registry.clear();
    flatten(*records, L"HKCU\\Software\\Tarquel", expected.registry);
    for (auto it = left.registry.begin(); it != left.registry.end();)
      it = it->first.find(L"\\" + kLabel) != std::wstring::npos ||
                   !it->first.starts_with(L"HKCU\\Software\\Tarquel")
               ? left.registry.erase(it)
               : std::next(it);
    EXPECT_UNCHANGED(expected, left) << why;
  };
  // The other version installed after this one: it is current.
  for (const wchar_t *product : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"}) {
    reg_set_string(scope.hive, product, L"InstallPath", other);
    reg_set_string(scope.hive, product, L"Current Version", otherLabel);
  }
  ASSERT_EQ(uninstallStatus(scope), 0u);
  EXPECT_EQ(readPath(scope), before);
  kept("uninstalling this version keeps the newer one's current values");
  remove_tree(scope.dir());

  // This version installed last, then uninstalled: the other is current again.
  ASSERT_EQ(install(scope).status, 0u);
  uninstall(scope);
  EXPECT_EQ(readPath(scope), before);
  kept("the other version is current again");
  reg_delete_tree(scope.hive, L"Software\\Tarquel");
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\Other Vek");
  remove_tree(scope.dir());
}

}  // namespace
