// The installer and the uninstaller, run silently in a Wine prefix of this
// test's own (the refusals_prefix fixture), where what is there already
// makes them refuse: a list of installed files that is empty or that another
// program holds open, and this version installed for all users by its
// Windows Installer package. Each refusal is seen from outside: its status,
// what its log says, and snapshots of files and registry before and after.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "package_testing.h"
#include "process.h"
#include "registry.h"
#include "shell_testing.h"
#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kMachineEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The statuses, as docs/INSTALLING.md lists them.
constexpr unsigned long kOtherCopy = 7;
constexpr unsigned long kListUnreadable = 13;

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

/// The current user's default folder: Wine knows no user programs folder, and
/// the installer then takes the one Windows uses.
std::wstring userFolder() {
  return knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Vek\\Vek-" + kVersion;
}

std::wstring machineFolder() {
  return knownFolder(FOLDERID_ProgramFiles) + L"\\Vek\\Vek-" + kVersion;
}

/// Where a run's /LOG= goes.
std::wstring logFile() { return knownFolder(FOLDERID_LocalAppData) + L"\\refusal log.txt"; }

struct Outcome {
  unsigned long status;
  std::string log;  ///< what /LOG= received
};

/// Runs program silently with /LOG= and the options (a /D= among them last).
Outcome runLogged(const std::wstring &program, const std::wstring &options = L"") {
  DeleteFileW(logFile().c_str());
  RunResult r = run_line(quote_for_test(program) + L" /S /LOG=" + logFile() + L" " + options);
  return {r.status, narrow(read_utf16_file(logFile()))};
}

Outcome installLogged(const std::wstring &options) { return runLogged(setupExe(), options); }

Outcome uninstallLogged(const std::wstring &dir) { return runLogged(dir + L"\\Uninstall.exe"); }

/// Files (by their bytes) of the folders given, and the registry of both
/// hives where an installation writes: the list of installed programs, the
/// record, PATH.
struct Snapshot {
  std::map<std::wstring, std::string> items;
  bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(std::initializer_list<std::wstring> folders) {
  Snapshot shot;
  for (const std::wstring &folder : folders)
    for (const auto &[path, size] : tree_files(folder))
      shot.items[folder + L"\\" + path] = read_file(folder + L"\\" + path);
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::wstring prefix = hive == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\";
    for (const std::wstring &key :
         {kUninstall, std::wstring(L"Software\\Tarquel"),
          hive == HKEY_CURRENT_USER ? std::wstring(L"Environment") : kMachineEnvironment})
      if (auto tree = reg_read_tree(hive, key))
        flatten_registry(*tree, prefix + key, shot.items);
  }
  return shot;
}

std::string differences(const Snapshot &before, const Snapshot &after) {
  return map_differences(before.items, after.items, "");
}

#define EXPECT_UNCHANGED(before, after) \
  EXPECT_TRUE((before) == (after)) << differences((before), (after))

/// A file opened as an editor or a scanner may hold it: no sharing at all.
class HeldOpen {
 public:
  explicit HeldOpen(const std::wstring &path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldOpen() { release(); }
  HeldOpen(const HeldOpen &) = delete;
  HeldOpen &operator=(const HeldOpen &) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (ok())
      CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

struct Refusals : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    installer_reports_windows(L"win10");
    // Under Wine this makes the desktop window's process now, as this test's
    // child: made later by the installer, it would hold the installer's
    // output pipes open after the installer ended.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    DeleteFileW(logFile().c_str());
    CoUninitialize();
  }
};

// The uninstaller reads the list of installed files before it changes
// anything: an emptied one is unreadable, and one that another program holds
// open could not be read; either way it refuses with 13, says which, and
// changes nothing. The installer, over the installation whose list is held
// open, says the same (not that the folder holds files of the user's).
TEST_F(Refusals, AnEmptyOrHeldListOfInstalledFilesChangesNothing) {
  const std::wstring dir = userFolder();
  const std::wstring list = dir + L"\\Uninstall.sha256";
  ASSERT_EQ(installLogged(L"/CurrentUser").status, 0u);
  const std::string listed = read_file(list);
  ASSERT_FALSE(listed.empty());

  write_file(list, "");
  Snapshot before = snapshot({dir});
  Outcome o = uninstallLogged(dir);
  EXPECT_EQ(o.status, kListUnreadable) << o.log;
  EXPECT_NE(o.log.find("is unreadable"), std::string::npos) << o.log;
  EXPECT_UNCHANGED(before, snapshot({dir}));

  write_file(list, listed);
  before = snapshot({dir});
  {
    HeldOpen held(list);
    ASSERT_TRUE(held.ok());
    o = uninstallLogged(dir);
    EXPECT_EQ(o.status, kListUnreadable) << o.log;
    EXPECT_NE(o.log.find("could not be read"), std::string::npos) << o.log;

    o = installLogged(L"/CurrentUser");
    EXPECT_EQ(o.status, kListUnreadable) << o.log;
    EXPECT_NE(o.log.find("could not be read"), std::string::npos) << o.log;
    EXPECT_EQ(o.log.find("Move them away"), std::string::npos) << o.log;
  }
  // Once the list is let go (this test cannot read it while it holds it).
  EXPECT_UNCHANGED(before, snapshot({dir}));
  o = uninstallLogged(dir);
  EXPECT_EQ(o.status, 0u) << o.log;
  EXPECT_FALSE(file_exists(dir));
}

/// The release's Windows Installer package and its product code.
struct Package {
  std::wstring msi;
  std::wstring productCode;
};

Package releasedPackage() {
  std::istringstream codes(read_file(build_root() + L"\\package\\msi\\codes.txt"));
  std::string product;
  std::getline(codes, product);
  return {release_dir() + L"\\" + package_name() + L".msi", widen(product)};
}

// With this version installed for all users by its Windows Installer
// package, the installer refuses to install it for all users again (in any
// folder) with 7, as the package refuses the installer's: the two would
// share the record, and removing either would leave the other unrecorded.
TEST_F(Refusals, ThisVersionForAllUsersBesideItsPackageIsRefused) {
  const Package package = releasedPackage();
  ASSERT_TRUE(file_exists(package.msi)) << narrow(package.msi);
  const std::wstring other = knownFolder(FOLDERID_LocalAppData) + L"\\" + widen("Mein Vëk");
  remove_tree(other);
  RunResult r = run_line(L"msiexec.exe /i " + quote_for_test(package.msi) + L" /qn");
  ASSERT_EQ(r.status, 0u) << r.err;
  const Snapshot before = snapshot({machineFolder(), knownFolder(FOLDERID_CommonPrograms)});
  for (const std::wstring &options : {std::wstring(L"/AllUsers"), L"/AllUsers /D=" + other}) {
    SCOPED_TRACE(narrow(options));
    Outcome o = installLogged(options);
    EXPECT_EQ(o.status, kOtherCopy) << o.log;
    EXPECT_NE(o.log.find("Windows Installer package"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find(narrow(machineFolder())), std::string::npos) << "says where: " << o.log;
    EXPECT_UNCHANGED(before, snapshot({machineFolder(), knownFolder(FOLDERID_CommonPrograms)}));
    EXPECT_FALSE(file_exists(other));
  }
  r = run_line(L"msiexec.exe /x " + package.productCode + L" /qn");
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_FALSE(file_exists(machineFolder()));
}

}  // namespace
