// The Windows Installer package, through msiexec in a Wine prefix of this
// test's own (the msi_prefix fixture): what an installation puts where (the
// ZIP's files byte for byte, the record, PATH, the shortcuts, the entry in the
// list of installed programs), that repair, another build of the same version
// and the next version keep a changed configuration file and the versions'
// policy, that removal takes exactly what was installed and leaves App Paths
// naming the newest version still installed (or a program of the user's), and
// that a run that fails half-way leaves the machine as it was. Each compares
// snapshots of files and registry taken before and after.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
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
// The release's product name ("Vek 4.6.0", with " (stand-in engine)" when it
// holds the stand-ins).
const std::wstring kProduct = product_name();
const std::wstring kEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::wstring kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// msiexec's statuses.
constexpr unsigned long kInstallFailure = 1603;
constexpr unsigned long kInstallAlreadyRunning = 1618;

bool underWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

/// One package: its file and the codes make_msi.py wrote beside its work.
struct Package {
  std::wstring msi;
  std::wstring productCode;
  std::wstring version;
  std::wstring dir() const { return knownFolder(FOLDERID_ProgramFiles) + L"\\Vek\\Vek-" + version; }
  std::wstring label() const { return version + L" " + widen(kVekRegistryStage); }
  /// The product's name: the release's, with this package's version.
  std::wstring product() const {
    std::wstring name = kProduct;
    return name.replace(name.find(kVersion), kVersion.size(), version);
  }
};

Package package(const std::wstring &msi, const std::wstring &work, const std::wstring &version) {
  std::istringstream codes(read_file(work + L"\\codes.txt"));
  std::string product;
  std::getline(codes, product);
  return {msi, widen(product), version};
}

Package released() {
  return package(release_dir() + L"\\" + package_name() + L".msi", build_root() + L"\\package\\msi",
                 kVersion);
}
Package rebuilt() {
  return package(build_root() + L"\\msi-test\\rebuild.msi", build_root() + L"\\msi-test\\rebuild",
                 kVersion);
}
Package next() {
  std::wstring version = widen(std::string(kVekMajor) + "." + kVekMinor);
  size_t dot = version.find_last_of(L'.');
  version = version.substr(0, dot + 1) + std::to_wstring(std::stoi(version.substr(dot + 1)) + 1);
  return package(build_root() + L"\\msi-test\\next.msi", build_root() + L"\\msi-test\\next",
                 version);
}

RunResult msiexec(const std::wstring &arguments) {
  return run_line(L"msiexec.exe " + arguments + L" /qn");
}
RunResult install(const Package &p, const std::wstring &options = L"") {
  return msiexec(L"/i " + quote_for_test(p.msi) + options);
}
RunResult uninstall(const Package &p) { return msiexec(L"/x " + p.productCode); }

/// The release's NSIS installer, run silently for all users (without PATH and
/// the terminal profile, which these tests do not look at).
unsigned long installWithSetup() {
  const std::wstring setup = release_dir() + L"\\" + package_name() + L"-setup.exe";
  // Wine's own Windows version is too old for the installer.
  reg_set_string(HKEY_CURRENT_USER,
                 L"Software\\Wine\\AppDefaults\\" + package_name() + L"-setup.exe", L"Version",
                 L"win10");
  return run_line(quote_for_test(setup) + L" /S /NoPath /NoTerminalProfile /AllUsers").status;
}

/// The entry of this version that the NSIS installer makes for all users.
const std::wstring kSetupEntry = kUninstall + L"Vek-" + kVersion;

/// Each file below root, by path, with its size and a 64-bit FNV-1a hash of
/// its bytes: the file half of a snapshot, short enough to show.
std::map<std::string, std::string> contents(const std::wstring &root) {
  std::map<std::string, std::string> files;
  for (const auto &[path, size] : tree_files(root)) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : read_file(root + L"\\" + path))
      hash = (hash ^ c) * 1099511628211ull;
    files[narrow(path)] = std::to_string(size) + " bytes, " + std::to_string(hash);
  }
  return files;
}

/// PATH's entries (empty ones dropped: Wine leaves a separator behind where
/// it removed one).
std::vector<std::wstring> pathEntries() {
  auto tree = reg_read_tree(HKEY_LOCAL_MACHINE, kEnvironment);
  std::vector<std::wstring> entries;
  if (!tree)
    return entries;
  for (const auto &[name, value] : tree->values) {
    if (_wcsicmp(name.c_str(), L"Path") != 0)
      continue;
    std::wstring text(reinterpret_cast<const wchar_t *>(value.data.data()),
                      value.data.size() / sizeof(wchar_t));
    std::wstringstream stream(text.c_str());
    for (std::wstring entry; std::getline(stream, entry, L';');)
      if (!entry.empty())
        entries.push_back(entry);
  }
  return entries;
}

bool onPath(const std::wstring &entry) {
  auto entries = pathEntries();
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

/// A key's values and subkeys as text, one line each, to compare and show.
std::string describe(const RegTree &tree, const std::string &indent = "") {
  std::string text;
  for (const auto &[name, value] : tree.values) {
    text += indent + narrow(name) + " (" + std::to_string(value.type) + "):";
    for (BYTE b : value.data)
      text += " " + std::to_string(b);
    text += "\n";
  }
  for (const auto &[name, key] : tree.subkeys)
    text += indent + narrow(name) + "\\\n" + describe(key, indent + "  ");
  return text;
}

/// The registry half of a snapshot: the record, PATH, the list of installed
/// programs, the machine's App Paths.
struct RegistrySnapshot {
  std::string record;
  std::vector<std::wstring> path;
  std::vector<std::wstring> installed;
  std::string appPaths;
  bool operator==(const RegistrySnapshot &) const = default;
};

RegistrySnapshot registrySnapshot() {
  RegistrySnapshot s;
  if (auto record = reg_read_tree(HKEY_LOCAL_MACHINE, L"Software\\Tarquel"))
    s.record = describe(*record);
  if (auto appPaths = reg_read_tree(HKEY_LOCAL_MACHINE, kAppPaths))
    s.appPaths = describe(*appPaths);
  s.path = pathEntries();
  if (auto list = reg_read_tree(HKEY_LOCAL_MACHINE, kUninstall.substr(0, kUninstall.size() - 1)))
    for (const auto &[name, key] : list->subkeys)
      s.installed.push_back(name);
  return s;
}

std::optional<std::wstring> stringValue(const std::wstring &key, const std::wstring &name) {
  auto tree = reg_read_tree(HKEY_LOCAL_MACHINE, key);
  if (!tree || !tree->values.count(name))
    return std::nullopt;
  return reg_string(tree->values.at(name));
}

/// The Start-menu folder of the shortcuts: the machine's. Wine's Windows
/// Installer resolves the Start menu of a per-machine package to the user's.
std::wstring menuFolder() {
  return knownFolder(underWine() ? FOLDERID_Programs : FOLDERID_CommonPrograms) + L"\\" + kProduct;
}

std::wstring unpackedZip() {
  return build_root() + L"\\unpacked\\" + widen("Mein Vëk") + L"\\" + package_name();
}

/// What an installation of p into dir holds: the ZIP's files byte for byte,
/// the record as VekSetReg writes it for all users, and its entry.
void expectInstalled(const Package &p, const std::wstring &dir) {
  SCOPED_TRACE(narrow(dir));
  auto zipped = contents(unpackedZip());
  ASSERT_FALSE(zipped.empty()) << "no ZIP unpacked at " << narrow(unpackedZip());
  EXPECT_EQ(contents(dir), zipped) << "the ZIP's files, and nothing else";
  for (const wchar_t *product : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"}) {
    std::wstring key = product;
    EXPECT_EQ(stringValue(key, L"InstallPath"), dir) << narrow(key);
    EXPECT_EQ(stringValue(key, L"Current Version"), p.label()) << narrow(key);
    EXPECT_EQ(stringValue(key + L"\\" + p.label(), L"InstallPath"), dir);
    auto tree = reg_read_tree(HKEY_LOCAL_MACHINE, key);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->values.size(), 2u) << "nothing but what VekSetReg writes";
  }
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel\\Vek"));
  const std::wstring entry = kUninstall + p.productCode;
  EXPECT_EQ(stringValue(entry, L"DisplayName"), p.product());
  EXPECT_EQ(stringValue(entry, L"DisplayVersion"), p.version);
  EXPECT_EQ(stringValue(entry, L"Publisher"), L"The Vek Development Team");
}

std::optional<DWORD> dwordValue(const std::wstring &key, const std::wstring &name) {
  auto tree = reg_read_tree(HKEY_LOCAL_MACHINE, key);
  if (!tree || !tree->values.count(name) || tree->values.at(name).type != REG_DWORD ||
      tree->values.at(name).data.size() != sizeof(DWORD))
    return std::nullopt;
  DWORD value = 0;
  std::copy_n(tree->values.at(name).data.data(), sizeof value, reinterpret_cast<BYTE *>(&value));
  return value;
}

/// The size of the files below root in KiB, rounded up.
DWORD kib(const std::wstring &root) {
  unsigned long long bytes = 0;
  for (const auto &[path, size] : tree_files(root))
    bytes += size;
  return static_cast<DWORD>((bytes + 1023) / 1024);
}

std::wstring parentOf(const std::wstring &path) { return path.substr(0, path.find_last_of(L'\\')); }

/// The default value of the machine's App Paths key of program, or nullopt
/// when it is not there.
std::optional<std::wstring> appPath(const wchar_t *program) {
  return stringValue(kAppPaths + L"\\" + program, L"");
}

/// What the App Paths of Vek.exe and Vekscript.exe hold when they name the
/// installation at home (nullopt for each: neither is there).
std::map<std::wstring, std::optional<std::wstring>> appPathsNaming(
    const std::optional<std::wstring> &home) {
  std::map<std::wstring, std::optional<std::wstring>> values;
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
    values[program] = home ? std::optional(*home + L"\\bin\\" + program) : std::nullopt;
  return values;
}

std::map<std::wstring, std::optional<std::wstring>> appPathsNow() {
  std::map<std::wstring, std::optional<std::wstring>> values;
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
    values[program] = appPath(program);
  return values;
}

/// A stand-in for a version that the NSIS installer put beside the package
/// for all users: the files by which an installation of Vek is known, and its
/// record. Its uninstall (the destructor) takes both.
struct InstallerVersion {
  std::wstring home;
  std::wstring label;
  InstallerVersion(const std::wstring &root, const std::wstring &version, bool withFiles = true)
      : home(root + L"\\Vek-" + version), label(version + L" " + widen(kVekRegistryStage)) {
    if (withFiles)
      for (const wchar_t *program :
           {L"\\bin\\Vek.exe", L"\\bin\\Vekscript.exe", L"\\bin\\x64\\Vek.exe"})
        write_file(home + program, "another version\n");
    reg_set_string(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek64\\" + label, L"InstallPath", home);
  }
  /// App Paths name it, as its installer leaves them when it is installed last.
  void nameInAppPaths() const {
    for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
      reg_set_string(HKEY_LOCAL_MACHINE, kAppPaths + L"\\" + program, L"",
                     home + L"\\bin\\" + program);
  }
  /// As VekSetReg /U: its version key, the product key's values when they
  /// name it (the package's removal may have made it current), and the
  /// product key with its last version key.
  ~InstallerVersion() {
    const std::wstring product = L"Software\\Tarquel\\Vek64";
    reg_delete_tree(HKEY_LOCAL_MACHINE, product + L"\\" + label);
    if (auto tree = reg_read_tree(HKEY_LOCAL_MACHINE, product)) {
      if (tree->values.count(L"InstallPath") &&
          reg_string(tree->values.at(L"InstallPath")) == home) {
        tree->values.erase(L"InstallPath");
        tree->values.erase(L"Current Version");
      }
      reg_delete_tree(HKEY_LOCAL_MACHINE, product);
      if (!tree->values.empty() || !tree->subkeys.empty())
        reg_write_tree(HKEY_LOCAL_MACHINE, product, *tree);
    }
    if (auto maker = reg_read_tree(HKEY_LOCAL_MACHINE, L"Software\\Tarquel");
        maker && maker->values.empty() && maker->subkeys.empty())
      reg_delete_tree(HKEY_LOCAL_MACHINE, L"Software\\Tarquel");
    remove_tree(home);
  }
};

/// The product keys' values, which name the current version.
std::map<std::wstring, std::optional<std::wstring>> currentRecord() {
  std::map<std::wstring, std::optional<std::wstring>> values;
  for (const wchar_t *key : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"})
    for (const wchar_t *name : {L"InstallPath", L"Current Version"})
      values[std::wstring(key) + L"\\" + name] = stringValue(key, name);
  return values;
}

std::map<std::wstring, std::optional<std::wstring>> recordNaming(const Package &p,
                                                                 const std::wstring &dir) {
  std::map<std::wstring, std::optional<std::wstring>> values;
  for (const wchar_t *key : {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"}) {
    values[std::wstring(key) + L"\\InstallPath"] = dir;
    values[std::wstring(key) + L"\\Current Version"] = p.label();
  }
  return values;
}

struct Msi : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(file_exists(released().msi)) << "no package at " << narrow(released().msi);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    before_ = registrySnapshot();
  }
  void TearDown() override {
    // Whatever a failed test left installed goes, so that the next one starts
    // from the same machine.
    for (const Package &p : {released(), rebuilt(), next(),
                             package(build_root() + L"\\msi-test\\failing.msi",
                                     build_root() + L"\\msi-test\\failing", kVersion)})
      if (reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + p.productCode))
        uninstall(p);
    if (auto folder = stringValue(kSetupEntry, L"InstallLocation");
        folder && file_exists(*folder + L"\\Uninstall.exe"))
      run_line(quote_for_test(*folder + L"\\Uninstall.exe") + L" /S");
    CoUninitialize();
  }
  /// Checks that the machine's registry is as it was before the test.
  void expectRegistryAsBefore() {
    RegistrySnapshot now = registrySnapshot();
    EXPECT_EQ(now.record, before_.record) << "the record";
    EXPECT_EQ(now.path, before_.path) << "PATH";
    EXPECT_EQ(now.installed, before_.installed) << "the list of installed programs";
    EXPECT_EQ(now.appPaths, before_.appPaths) << "App Paths";
  }

  RegistrySnapshot before_;
};

TEST_F(Msi, InstallsForTheMachineAndUninstallsExactlyThat) {
  const Package p = released();
  const std::wstring log = scratch_dir(L"msi-log") + L"\\install.log";
  RunResult r = install(p, L" /l*v " + quote_for_test(log));
  ASSERT_EQ(r.status, 0u) << r.err;
  expectInstalled(p, p.dir());
  EXPECT_TRUE(onPath(p.dir() + L"\\bin"));
  EXPECT_NE(read_file(log).find("Vek " + narrow(p.version)), std::string::npos)
      << "the verbose log names the product";
  for (const auto &[name, program] :
       {std::pair{kProduct, L"Vekgui.exe"}, std::pair{kProduct + L" terminal", L"Vekterm.exe"}}) {
    auto [target, workingDir] = shortcutTarget(menuFolder() + L"\\" + name + L".lnk");
    EXPECT_EQ(target, p.dir() + L"\\bin\\x64\\" + program);
    // Wine's Windows Installer takes the working folder's property for a
    // folder of the Directory table, finds none, and leaves it empty.
    if (!underWine()) {
      EXPECT_EQ(workingDir, L"%USERPROFILE%") << "each user's own profile, not the installation";
    }
  }
  expect_runs_as_installed(p.dir());

  const std::wstring mine = p.dir() + L"\\my notes.txt";
  write_file(mine, "mine\n");
  r = uninstall(p);
  ASSERT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(tree_files(p.dir()).size(), 1u) << "the user's file alone stays";
  EXPECT_EQ(read_file(mine), "mine\n");
  EXPECT_FALSE(file_exists(menuFolder()));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek"));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek64"));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + p.productCode));
  EXPECT_EQ(pathEntries(), before_.path) << "PATH as it was";
  remove_tree(p.dir());
}

TEST_F(Msi, InstallsIntoTheFolderGivenAndLeavesPathAloneWhenAsked) {
  const Package p = released();
  const std::wstring dir = scratch_dir(L"msi-folder") + L"\\" + widen("Mein Vëk ") + kVersion;
  RunResult r = install(p, L" INSTALLDIR=" + quote_for_test(dir) + L" ADDTOPATH=0");
  ASSERT_EQ(r.status, 0u) << r.err;
  expectInstalled(p, dir);
  EXPECT_FALSE(file_exists(p.dir()));
  EXPECT_EQ(pathEntries(), before_.path);
  expect_runs_as_installed(dir);
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_EQ(contents(dir), (std::map<std::string, std::string>{}));
  expectRegistryAsBefore();
}

// The repair of /fa (every file again), given as its properties: Wine's
// msiexec reads no mode letters after /f.
TEST_F(Msi, RepairRestoresADeletedProgramAndKeepsAChangedConfiguration) {
  const Package p = released();
  ASSERT_EQ(install(p).status, 0u);
  const std::wstring program = p.dir() + L"\\bin\\x64\\Vekterm.exe";
  const std::wstring settings = p.dir() + L"\\etc\\Vekcmd_environ";
  const std::string original = read_file(program);
  ASSERT_TRUE(DeleteFileW(program.c_str()));
  const std::string changed = read_file(settings) + "MY_SETTING=1\n";
  write_file(settings, changed);
  RunResult r = install(p, L" REINSTALL=ALL REINSTALLMODE=amus");
  ASSERT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(read_file(program), original);
  EXPECT_EQ(read_file(settings), changed) << "the administrator's configuration stays";
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_EQ(read_file(settings), changed) << "removal keeps it too";
  expectRegistryAsBefore();
  remove_tree(p.dir());
}

TEST_F(Msi, AnotherBuildOfTheVersionReplacesItAndKeepsAChangedConfiguration) {
  const Package first = released(), second = rebuilt();
  ASSERT_NE(first.productCode, second.productCode) << "codes follow the content";
  ASSERT_EQ(install(first).status, 0u);
  const std::wstring settings = first.dir() + L"\\etc\\Vekcmd_environ";
  const std::string changed = read_file(settings) + "MY_SETTING=1\n";
  write_file(settings, changed);
  RunResult r = install(second);
  ASSERT_EQ(r.status, 0u) << r.err;
  EXPECT_NE(read_file(first.dir() + L"\\README.txt").find("Rebuilt."), std::string::npos);
  EXPECT_EQ(read_file(settings), changed);
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + first.productCode))
      << "one entry for the version";
  EXPECT_TRUE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + second.productCode));
  EXPECT_EQ(stringValue(L"Software\\Tarquel\\Vek", L"InstallPath"), first.dir());
  ASSERT_EQ(uninstall(second).status, 0u);
  EXPECT_FALSE(file_exists(first.dir() + L"\\bin"));
  EXPECT_EQ(read_file(settings), changed) << "removal keeps it too";
  expectRegistryAsBefore();
  remove_tree(first.dir());
}

// As the NSIS installer's: each version in its own folder, side by side; the
// product keys name the one installed last.
TEST_F(Msi, TheNextVersionGoesBesideThisOne) {
  const Package older = released(), newer = next();
  ASSERT_EQ(install(older).status, 0u);
  ASSERT_EQ(install(newer).status, 0u);
  EXPECT_EQ(contents(older.dir()), contents(newer.dir()));
  EXPECT_TRUE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + older.productCode));
  EXPECT_TRUE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + newer.productCode));
  EXPECT_EQ(stringValue(L"Software\\Tarquel\\Vek64", L"InstallPath"), newer.dir());
  EXPECT_EQ(stringValue(L"Software\\Tarquel\\Vek64\\" + older.label(), L"InstallPath"),
            older.dir());
  EXPECT_TRUE(onPath(older.dir() + L"\\bin"));
  EXPECT_TRUE(onPath(newer.dir() + L"\\bin"));

  ASSERT_EQ(uninstall(newer).status, 0u);
  EXPECT_FALSE(file_exists(newer.dir() + L"\\bin"));
  EXPECT_EQ(contents(older.dir()), contents(unpackedZip())) << "the older one stays whole";
  EXPECT_EQ(stringValue(L"Software\\Tarquel\\Vek64\\" + older.label(), L"InstallPath"),
            older.dir());
  EXPECT_TRUE(onPath(older.dir() + L"\\bin"));
  ASSERT_EQ(uninstall(older).status, 0u);
  expectRegistryAsBefore();
}

// A package whose installation fails at its end, once every file, value and
// shortcut is in place: all of it is rolled back, and the user's file in the
// folder stays.
TEST_F(Msi, AFailedInstallationRollsBack) {
  const Package p = package(build_root() + L"\\msi-test\\failing.msi",
                            build_root() + L"\\msi-test\\failing", kVersion);
  make_dirs(p.dir());
  write_file(p.dir() + L"\\my notes.txt", "mine\n");
  const auto files = contents(p.dir());
  RunResult r = install(p);
  EXPECT_EQ(r.status, kInstallFailure) << r.err;
  EXPECT_EQ(contents(p.dir()), files);
  EXPECT_FALSE(file_exists(menuFolder()));
  expectRegistryAsBefore();
  remove_tree(p.dir());
}

// The same version installed by the NSIS installer for all users: the two
// would share the folder and the record. Refused before anything changes.
TEST_F(Msi, RefusesAVersionThatTheInstallerInstalledForAllUsers) {
  const std::wstring entry = kUninstall + L"Vek-" + kVersion;
  RegSetAside aside({HKEY_LOCAL_MACHINE}, entry);
  reg_set_string(HKEY_LOCAL_MACHINE, entry, L"InstallLocation", L"C:\\Tools\\Vek");
  RunResult r = install(released());
  EXPECT_EQ(r.status, kInstallFailure) << r.err;
  EXPECT_FALSE(file_exists(released().dir()));
  reg_delete_tree(HKEY_LOCAL_MACHINE, entry);
  expectRegistryAsBefore();
}

// The entry in the list of installed programs says where the installation is
// and its size; removal takes the folders that the package made, once empty,
// and no folder that was there before it.
TEST_F(Msi, TheEntryNamesItsFolderAndRemovalTakesTheFoldersItMade) {
  const Package p = released();
  const std::wstring own = parentOf(p.dir());
  remove_tree(p.dir());
  RemoveDirectoryW(own.c_str());  // left empty by an earlier run
  ASSERT_FALSE(file_exists(own));
  ASSERT_EQ(install(p).status, 0u);
  const std::wstring entry = kUninstall + p.productCode;
  EXPECT_EQ(stringValue(entry, L"InstallLocation"), p.dir());
  EXPECT_EQ(dwordValue(entry, L"EstimatedSize"), kib(unpackedZip())) << "the tree's size in KiB";
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_FALSE(file_exists(p.dir()));
  EXPECT_FALSE(file_exists(own)) << "the package's own folder above it, which it made";
  expectRegistryAsBefore();

  // In a folder of the administrator's choice: that folder goes, the ones
  // above it stay, and so does an empty Program Files\\Vek made by someone else.
  make_dirs(own);
  const std::wstring above = scratch_dir(L"msi-made");
  const std::wstring dir = above + L"\\" + widen("Mein Vëk ") + kVersion;
  ASSERT_EQ(install(p, L" INSTALLDIR=" + quote_for_test(dir)).status, 0u);
  EXPECT_EQ(stringValue(entry, L"InstallLocation"), dir);
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_FALSE(file_exists(dir));
  EXPECT_TRUE(file_exists(above));
  EXPECT_TRUE(file_exists(own)) << "not the package's to remove";
  RemoveDirectoryW(own.c_str());
  expectRegistryAsBefore();
}

// A configuration file that is not as the package installed it is the
// administrator's: edited after the installation, or kept by an earlier
// uninstaller (NeverOverwrite then left it in place). Removal keeps it, with
// its folder, says so in its log, and takes everything else.
TEST_F(Msi, RemovalKeepsAnEditedConfigurationAndSaysSo) {
  const Package p = released();
  const std::wstring settings = p.dir() + L"\\etc\\Vekcmd_environ";
  const std::string mine = "MY_SETTING=1\n";
  // The third: set aside by a removal that was killed before it put the file
  // back (Wine rolls nothing back), then removed again.
  for (const char *when : {"edited after the installation", "there before it", "set aside"}) {
    SCOPED_TRACE(when);
    const std::string_view how = when;
    remove_tree(p.dir());
    if (how == "there before it")
      write_file(settings, mine);
    ASSERT_EQ(install(p).status, 0u);
    if (how != "there before it")
      write_file(settings, mine);
    if (how == "set aside")
      ASSERT_TRUE(MoveFileW(settings.c_str(), (settings + L".vek-kept").c_str()));
    else
      EXPECT_EQ(read_file(settings), mine);
    const std::wstring log = scratch_dir(L"msi-log") + L"\\remove.log";
    RunResult r = msiexec(L"/x " + p.productCode + L" /l*v " + quote_for_test(log));
    ASSERT_EQ(r.status, 0u) << r.err;
    const auto left = contents(p.dir());
    EXPECT_EQ(left.size(), 1u) << "the administrator's file alone stays";
    EXPECT_EQ(left.count("etc\\Vekcmd_environ"), 1u);
    EXPECT_EQ(read_file(settings), mine);
    EXPECT_NE(read_file(log).find("Kept " + narrow(settings)), std::string::npos)
        << "the log says what was kept";
    EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kUninstall + p.productCode));
    expectRegistryAsBefore();
  }
  remove_tree(p.dir());
}

// Two versions side by side, either removed first: the other keeps its
// record, and the product keys name the newest version still installed (as
// the NSIS uninstaller leaves them), and so do App Paths. Removing both leaves
// the record and App Paths as before (their keys gone).
TEST_F(Msi, RemovingEitherOfTwoVersionsLeavesTheOtherRecorded) {
  const Package older = released(), newer = next();
  for (bool newerFirst : {true, false}) {
    SCOPED_TRACE(newerFirst ? "the newer removed first" : "the older removed first");
    ASSERT_EQ(install(older).status, 0u);
    ASSERT_EQ(install(newer).status, 0u);
    EXPECT_EQ(currentRecord(), recordNaming(newer, newer.dir())) << "the one installed last";
    EXPECT_EQ(appPathsNow(), appPathsNaming(newer.dir())) << "the one installed last";
    const Package &removed = newerFirst ? newer : older;
    const Package &stays = newerFirst ? older : newer;
    ASSERT_EQ(uninstall(removed).status, 0u);
    EXPECT_EQ(currentRecord(), recordNaming(stays, stays.dir()));
    EXPECT_EQ(appPathsNow(), appPathsNaming(stays.dir())) << "the other version, still installed";
    for (const wchar_t *key : {L"Software\\Tarquel\\Vek\\", L"Software\\Tarquel\\Vek64\\"}) {
      EXPECT_EQ(stringValue(key + stays.label(), L"InstallPath"), stays.dir());
      EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, key + removed.label()));
    }
    EXPECT_EQ(contents(stays.dir()), contents(unpackedZip())) << "the other stays whole";
    ASSERT_EQ(uninstall(stays).status, 0u);
    expectRegistryAsBefore();
  }
}

// Beside versions that the NSIS installer put there for all users: the
// package's removal names the newest of them whose program is there when App
// Paths named the package's, and leaves them naming a version installed
// after it.
TEST_F(Msi, AppPathsNameAnInstallerVersionAfterTheRemoval) {
  const Package p = released();
  const std::wstring root = scratch_dir(L"msi-other") + L"\\" + widen("Andere Vëk");
  {
    SCOPED_TRACE("installed before the package");
    InstallerVersion older(root, L"4.5.2"), newest(root, L"4.6.9"), gone(root, L"4.9.0", false);
    older.nameInAppPaths();
    ASSERT_EQ(install(p).status, 0u);
    EXPECT_EQ(appPathsNow(), appPathsNaming(p.dir())) << "the version installed last";
    ASSERT_EQ(uninstall(p).status, 0u);
    EXPECT_EQ(appPathsNow(), appPathsNaming(newest.home))
        << "the newest remaining whose program is there, not 4.9.0 whose home is gone";
  }
  // Its uninstaller took its values; so do these stand-ins'.
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
    reg_delete_tree(HKEY_LOCAL_MACHINE, kAppPaths + L"\\" + program);
  expectRegistryAsBefore();
  {
    SCOPED_TRACE("installed after the package");
    ASSERT_EQ(install(p).status, 0u);
    InstallerVersion later(root, L"4.5.2");
    later.nameInAppPaths();
    ASSERT_EQ(uninstall(p).status, 0u);
    EXPECT_EQ(appPathsNow(), appPathsNaming(later.home)) << "the version installed last stays";
    EXPECT_EQ(stringValue(L"Software\\Tarquel\\Vek64\\" + later.label, L"InstallPath"), later.home);
  }
  for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
    reg_delete_tree(HKEY_LOCAL_MACHINE, kAppPaths + L"\\" + program);
  expectRegistryAsBefore();
  remove_tree(p.dir());
}

// The NSIS installer's version (this one, for all users) beside the package's
// next one: removing the package names the installer's version when App Paths
// named the package's, and leaves them naming it when it was installed last.
TEST_F(Msi, AppPathsBesideTheInstallersVersion) {
  const Package p = next();
  const std::wstring setupDir = released().dir();
  ASSERT_EQ(installWithSetup(), 0u);
  ASSERT_EQ(install(p).status, 0u);
  EXPECT_EQ(appPathsNow(), appPathsNaming(p.dir())) << "the version installed last";
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_EQ(appPathsNow(), appPathsNaming(setupDir)) << "the installer's, still installed";

  ASSERT_EQ(install(p).status, 0u);
  ASSERT_EQ(installWithSetup(), 0u);
  EXPECT_EQ(appPathsNow(), appPathsNaming(setupDir)) << "the version installed last";
  ASSERT_EQ(uninstall(p).status, 0u);
  EXPECT_EQ(appPathsNow(), appPathsNaming(setupDir)) << "named after the package: it stays";

  // When the uninstaller's process has ended the removal is complete.
  ASSERT_EQ(run_line(quote_for_test(setupDir + L"\\Uninstall.exe") + L" /S").status, 0u);
  EXPECT_EQ(appPathsNow(), appPathsNaming(std::nullopt));
  expectRegistryAsBefore();
  remove_tree(setupDir);
}

// A key that names a program that is not Vek's is the user's, and so is a
// value of their own beside the package's: installing and removing leave both.
TEST_F(Msi, AnotherProgramsAppPathAndTheUsersOwnValuesStay) {
  const Package p = released();
  const std::wstring tools = scratch_dir(L"msi-tools") + L"\\" + widen("Mës Tools");
  write_file(tools + L"\\Vek.exe", "not Vek\n");
  const std::wstring vek = kAppPaths + L"\\Vek.exe", script = kAppPaths + L"\\Vekscript.exe";
  reg_set_string(HKEY_LOCAL_MACHINE, vek, L"", tools + L"\\Vek.exe");
  reg_set_string(HKEY_LOCAL_MACHINE, script, L"Path", tools);
  const auto mine = reg_read_tree(HKEY_LOCAL_MACHINE, vek);
  ASSERT_TRUE(mine);

  const std::wstring log = scratch_dir(L"msi-log") + L"\\install.log";
  ASSERT_EQ(install(p, L" /l*v " + quote_for_test(log)).status, 0u);
  EXPECT_EQ(appPath(L"Vek.exe"), tools + L"\\Vek.exe") << "not the package's to take";
  EXPECT_NE(read_file(log).find("App Paths\\Vek.exe names another program, which stays."),
            std::string::npos)
      << "the log says so";
  EXPECT_EQ(appPath(L"Vekscript.exe"), p.dir() + L"\\bin\\Vekscript.exe");
  ASSERT_EQ(uninstall(p).status, 0u);
  const auto after = reg_read_tree(HKEY_LOCAL_MACHINE, vek);
  ASSERT_TRUE(after);
  EXPECT_EQ(describe(*after), describe(*mine)) << "the other program's key as it was";
  const auto own = reg_read_tree(HKEY_LOCAL_MACHINE, script);
  ASSERT_TRUE(own) << "the key holds the user's value: it stays";
  EXPECT_EQ(own->values.count(L""), 0u) << "the package's value goes";
  ASSERT_EQ(own->values.count(L"Path"), 1u);
  EXPECT_EQ(reg_string(own->values.at(L"Path")), tools);

  reg_delete_tree(HKEY_LOCAL_MACHINE, vek);
  reg_delete_tree(HKEY_LOCAL_MACHINE, script);
  expectRegistryAsBefore();
  remove_tree(p.dir());
}

// Windows Installer runs one installation at a time: while one holds the
// execution mutex, another msiexec ends with 1618 and changes nothing.
TEST_F(Msi, ASecondInstallationWhileOneRunsChangesNothing) {
  if (underWine())
    GTEST_SKIP() << "Wine's Windows Installer has no execution mutex: two run at once";
  HANDLE running = CreateMutexW(nullptr, TRUE, L"Global\\_MSIExecute");
  ASSERT_NE(running, nullptr);
  RunResult r = install(released());
  ReleaseMutex(running);
  CloseHandle(running);
  EXPECT_EQ(r.status, kInstallAlreadyRunning) << r.err;
  EXPECT_FALSE(file_exists(released().dir()));
  expectRegistryAsBefore();
}

}  // namespace
