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
const std::wstring kProduct = product_name();
const std::wstring kRecordKey = L"Software\\Tarquel\\Vek64\\" + kLabel;
const std::wstring kUserEnvironment = L"Environment";
const std::wstring kMachineEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The installer's statuses, as README.md lists them.
constexpr unsigned long kInUse = 4;
constexpr unsigned long kUsersFiles = 6;
constexpr unsigned long kOtherCopy = 7;
constexpr unsigned long kBadFolder = 8;
constexpr unsigned long kOldWindows = 9;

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

/// The program a shortcut starts and the folder it starts in; empty when it
/// cannot be read. The program is read from the link's item list, whose names
/// are UTF-16: Wine reads the link's other copy of the path in the reader's
/// code page, which garbles non-ASCII names here.
std::pair<std::wstring, std::wstring> shortcutTarget(const std::wstring &lnk) {
  std::wstring target;
  wchar_t workingDir[MAX_PATH] = L"";
  IShellLinkW *link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void **>(&link))))
    return {};
  IPersistFile *file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t path[MAX_PATH * 4] = L"";
    if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&items)) &&
        SHGetPathFromIDListEx(items, path, MAX_PATH * 4, GPFIDL_DEFAULT))
      target = path;
    link->GetWorkingDirectory(workingDir, MAX_PATH);
    CoTaskMemFree(items);
    file->Release();
  }
  link->Release();
  return {target, workingDir};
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

/// Sums of every file below root, to see that a refusal changed nothing.
std::map<std::wstring, std::string> contents(const std::wstring &root) {
  std::map<std::wstring, std::string> files;
  for (const auto &[path, size] : tree_files(root))
    files[path] = read_file(root + L"\\" + path);
  return files;
}

/// The Windows version that Wine reports to the installer alone (the prefix's
/// own is Windows 7); empty: the prefix's.
void reportWindows(const std::wstring &version) {
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + package_name() + L"-setup.exe";
  if (version.empty())
    reg_delete_tree(HKEY_CURRENT_USER, key);
  else
    reg_set_string(HKEY_CURRENT_USER, key, L"Version", version);
}

struct Installer : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    reportWindows(L"win10");
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Installer, InstallsRunsAndUninstallsInEachScope) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    PathSetAside path(scope);
    RunResult r = install(scope);
    ASSERT_EQ(r.status, 0u) << r.err;
    expectInstalled(scope);
    expect_runs_as_installed(scope.dir());
    EXPECT_TRUE(pathHas(scope, scope.dir() + L"\\bin"));
    EXPECT_EQ(dwordValue(scope.hive, kUninstallKey, L"VekAddedPath"), 1u);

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
  const auto files = contents(scope.dir());
  const auto entry = reg_read_tree(scope.hive, kUninstallKey);
  {
    RunningProgram vek(scope.dir() + L"\\bin\\x64\\Vekscript.exe");
    ASSERT_TRUE(vek.started());
    EXPECT_EQ(install(scope).status, kInUse);
    EXPECT_EQ(uninstallStatus(scope), kInUse);
    EXPECT_EQ(contents(scope.dir()), files) << "the uninstaller's start is back in its place";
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
    EXPECT_EQ(contents(scope.dir()), (std::map<std::wstring, std::string>{{name, content}}));
    EXPECT_FALSE(reg_key_exists(scope.hive, kUninstallKey));
    EXPECT_FALSE(reg_key_exists(scope.hive, kRecordKey));
  }
  remove_tree(scope.dir());

  ASSERT_EQ(install(scope).status, 0u);
  const std::wstring environFile = scope.dir() + L"\\etc\\Vekcmd_environ";
  write_file(environFile, read_file(environFile) + "MY_SETTING=1\n");
  const std::string edited = read_file(environFile);
  EXPECT_EQ(install(scope).status, kUsersFiles) << "an edited file is the user's";
  EXPECT_EQ(read_file(environFile), edited);
  uninstall(scope);
  EXPECT_EQ(contents(scope.dir()),
            (std::map<std::wstring, std::string>{{L"etc\\Vekcmd_environ", edited}}))
      << "the edited file stays, nothing else";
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
    reportWindows(c.windows);
    RunResult r = run_line(quote_for_test(setupExe()) + L" /S /CurrentUser" + c.tail);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(file_exists(scope.dir()));
    EXPECT_FALSE(file_exists(local + L"\\quoted"));
    EXPECT_FALSE(file_exists(longFolder));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey));
  }
  reportWindows(L"win10");
}

// On another drive than the temporary folder the uninstaller's start cannot
// move out of the installation: everything else goes, and it goes with its
// folder when Windows next starts. (Z:\dev\shm is another file system here,
// so Wine cannot rename across it either.)
TEST_F(Installer, UninstallerOnAnotherDriveGoesAtTheNextStart) {
  const std::wstring shm = L"Z:\\dev\\shm";
  if (!file_exists(shm))
    GTEST_SKIP() << "no " << narrow(shm);
  Scope scope = inFolder(scopes()[1], shm + L"\\vek-installer-test\\Vek");
  remove_tree(shm + L"\\vek-installer-test");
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
  remove_tree(shm + L"\\vek-installer-test");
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

}  // namespace
