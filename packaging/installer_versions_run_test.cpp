// The installer beside other versions of Vek, run silently in a Wine prefix of
// this test's own (install_versions_prefix): App Paths name the version
// installed last, and after its uninstall the newest that remains; keys of
// other programs, and everything else under App Paths, stay as they were; each
// version has its own Windows Terminal profile, which goes with it.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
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
const std::wstring kStage = widen(kVekRegistryStage);
const std::wstring kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const std::wstring kProduct64 = L"Software\\Tarquel\\Vek64";

struct Scope {
  const char *option;
  HKEY hive;
  HKEY otherHive;
  std::wstring dir;
};

std::vector<Scope> scopes() {
  std::wstring user = knownFolder(FOLDERID_UserProgramFiles);
  if (user.empty())
    user = knownFolder(FOLDERID_LocalAppData) + L"\\Programs";
  return {
      {"/AllUsers", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
       knownFolder(FOLDERID_ProgramFiles) + L"\\Vek\\Vek-" + kVersion},
      {"/CurrentUser", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, user + L"\\Vek\\Vek-" + kVersion},
  };
}

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

/// Installs into the scope's folder; on a failure says what the installer's
/// log and the folder held.
unsigned long install(const Scope &scope, const std::wstring &options = L"") {
  const std::wstring log = scratch_dir(L"\\install-log") + L"\\setup.log";
  unsigned long status = run_line(quote_for_test(setupExe()) + L" /S /NoPath " +
                                  widen(scope.option) + L" /LOG=" + log + options)
                             .status;
  if (status != 0) {
    std::string held;
    for (const auto &[path, size] : tree_files(scope.dir))
      held += " " + narrow(path);
    ADD_FAILURE() << "the installer ended with " << status << "; the folder held:" << held
                  << "\nits log:\n"
                  << narrow(read_utf16_file(log));
  }
  return status;
}

/// Vek's Windows Terminal fragment folder of the scope.
std::wstring fragments(const Scope &scope) {
  return knownFolder(scope.hive == HKEY_CURRENT_USER ? FOLDERID_LocalAppData
                                                     : FOLDERID_ProgramData) +
         L"\\Microsoft\\Windows Terminal\\Fragments\\Vek";
}

/// path, each backslash doubled and quotes escaped, as a JSON string holds it.
std::string jsonText(const std::wstring &path) {
  std::string text;
  for (char c : narrow(path))
    text += c == '\\' ? std::string("\\\\") : c == '"' ? std::string("\\\"") : std::string(1, c);
  return text;
}

/// When the uninstaller's process has ended the removal is complete.
unsigned long uninstall(const Scope &scope) {
  return run_line(quote_for_test(scope.dir + L"\\Uninstall.exe") + L" /S").status;
}

/// The default value of an App Paths key, or nullopt when it is not there.
std::optional<std::wstring> appPath(HKEY hive, const wchar_t *program) {
  auto tree = reg_read_tree(hive, kAppPaths + L"\\" + program);
  if (!tree || !tree->values.count(L""))
    return std::nullopt;
  return reg_string(tree->values.at(L""));
}

/// Every value below App Paths of both hives, by key and name.
std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> appPathsTree() {
  std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> all;
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    auto tree = reg_read_tree(hive, kAppPaths);
    if (!tree)
      continue;
    for (const auto &[key, sub] : tree->subkeys) {
      std::wstring where = (hive == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\") + key;
      all[where + L"\\"] = {};
      for (const auto &[name, value] : sub.values)
        all[where + L"\\" + name] = {value.type, value.data};
    }
  }
  return all;
}

/// A stand-in for another version's installation: the files by which the
/// installer knows an installation of Vek, and its record in the scope.
struct OtherVersion {
  std::wstring home;
  OtherVersion(const Scope &scope, const std::wstring &root, const std::wstring &version) {
    home = root + L"\\Vek-" + version;
    for (const wchar_t *program :
         {L"\\bin\\Vek.exe", L"\\bin\\Vekscript.exe", L"\\bin\\x64\\Vek.exe"})
      write_file(home + program, "another version\n");
    reg_set_string(scope.hive, kProduct64 + L"\\" + version + L" " + kStage, L"InstallPath", home);
  }
};

struct InstallerVersions : ::testing::Test {
  RegSetAside vek{{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}, kAppPaths + L"\\Vek.exe"};
  RegSetAside vekscript{{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}, kAppPaths + L"\\Vekscript.exe"};
  RegSetAside records{{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}, L"Software\\Tarquel"};
  std::wstring root = scratch_dir(L"\\Other Vëk");
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    installer_reports_windows(L"win10");
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(InstallerVersions, AppPathsNameTheVersionInstalledLastThenTheNewestRemaining) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    const auto before = appPathsTree();
    OtherVersion newer(scope, root, L"4.7.0"), older(scope, root, L"4.5.2");
    // The newer one's installer had named it.
    reg_set_string(scope.hive, kAppPaths + L"\\Vek.exe", L"", newer.home + L"\\bin\\Vek.exe");
    reg_set_string(scope.hive, kAppPaths + L"\\Vekscript.exe", L"",
                   newer.home + L"\\bin\\Vekscript.exe");

    ASSERT_EQ(install(scope), 0u);
    EXPECT_EQ(appPath(scope.hive, L"Vek.exe"), scope.dir + L"\\bin\\Vek.exe");
    EXPECT_EQ(appPath(scope.hive, L"Vekscript.exe"), scope.dir + L"\\bin\\Vekscript.exe");
    EXPECT_EQ(appPath(scope.otherHive, L"Vek.exe"), std::nullopt);
    ASSERT_EQ(uninstall(scope), 0u);
    EXPECT_EQ(appPath(scope.hive, L"Vek.exe"), newer.home + L"\\bin\\Vek.exe");
    EXPECT_EQ(appPath(scope.hive, L"Vekscript.exe"), newer.home + L"\\bin\\Vekscript.exe");

    // The last version goes: so do the keys, and nothing else changed.
    reg_delete_tree(scope.hive, L"Software\\Tarquel");
    ASSERT_EQ(install(scope), 0u);
    auto installed = appPathsTree();
    installed.erase((scope.hive == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM") +
                    std::wstring(L"\\Vek.exe\\"));
    ASSERT_EQ(uninstall(scope), 0u);
    EXPECT_EQ(appPath(scope.hive, L"Vek.exe"), std::nullopt);
    EXPECT_FALSE(reg_key_exists(scope.hive, kAppPaths + L"\\Vek.exe"));
    EXPECT_FALSE(reg_key_exists(scope.hive, kAppPaths + L"\\Vekscript.exe"));
    EXPECT_EQ(appPathsTree(), before);
    EXPECT_FALSE(file_exists(scope.dir + L"\\bin"));
  }
}

TEST_F(InstallerVersions, AnotherProgramsKeyAndTheUsersOwnValuesStay) {
  const Scope scope = scopes()[1];
  const std::wstring tools = root + L"\\Tools";
  write_file(tools + L"\\Vek.exe", "not Vek\n");
  reg_set_string(scope.hive, kAppPaths + L"\\Vek.exe", L"", tools + L"\\Vek.exe");
  // A value of the user's own beside the installer's.
  reg_set_string(scope.hive, kAppPaths + L"\\Vekscript.exe", L"Path", tools);
  auto mine = reg_read_tree(scope.hive, kAppPaths + L"\\Vek.exe");

  ASSERT_EQ(install(scope), 0u);
  EXPECT_EQ(appPath(scope.hive, L"Vek.exe"), tools + L"\\Vek.exe");
  EXPECT_EQ(appPath(scope.hive, L"Vekscript.exe"), scope.dir + L"\\bin\\Vekscript.exe");
  ASSERT_EQ(uninstall(scope), 0u);
  auto after = reg_read_tree(scope.hive, kAppPaths + L"\\Vek.exe");
  ASSERT_TRUE(after && mine);
  EXPECT_EQ(after->values.size(), mine->values.size());
  EXPECT_EQ(appPath(scope.hive, L"Vek.exe"), tools + L"\\Vek.exe");
  auto script = reg_read_tree(scope.hive, kAppPaths + L"\\Vekscript.exe");
  ASSERT_TRUE(script) << "the key holds the user's value: it stays";
  EXPECT_EQ(script->values.count(L""), 0u);
  ASSERT_EQ(script->values.count(L"Path"), 1u);
  EXPECT_EQ(reg_string(script->values.at(L"Path")), tools);
}

TEST_F(InstallerVersions, EachVersionHasItsTerminalProfileWhichGoesWithIt) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    const std::wstring folder = fragments(scope);
    const std::wstring file = folder + L"\\Vek-" + kVersion + L".json";
    remove_tree(folder);
    ASSERT_EQ(install(scope), 0u);
    std::string text = read_file(file);
    const std::string program = jsonText(scope.dir + L"\\bin\\x64\\Vekterm.exe");
    EXPECT_NE(text.find("\"name\": \"Vek " + narrow(kVersion) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"commandline\": \"\\\"" + program + "\\\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"icon\": \"" + program + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"startingDirectory\": \"%USERPROFILE%\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos) << "UTF-8 without a byte-order mark";
    ASSERT_EQ(uninstall(scope), 0u);
    EXPECT_FALSE(file_exists(file));
    EXPECT_FALSE(file_exists(folder)) << "the folder goes once empty";

    // Another version's profile keeps the folder; this one's goes.
    write_file(folder + L"\\Vek-4.7.0.json", "{\"profiles\": []}\n");
    ASSERT_EQ(install(scope), 0u);
    EXPECT_TRUE(file_exists(file));
    ASSERT_EQ(uninstall(scope), 0u);
    EXPECT_FALSE(file_exists(file));
    EXPECT_EQ(read_file(folder + L"\\Vek-4.7.0.json"), "{\"profiles\": []}\n");

    // Unticked (/NoTerminalProfile): none; a reinstall so takes the first one's away.
    ASSERT_EQ(install(scope), 0u);
    ASSERT_TRUE(file_exists(file));
    ASSERT_EQ(install(scope, L" /NoTerminalProfile"), 0u);
    EXPECT_FALSE(file_exists(file));
    ASSERT_EQ(uninstall(scope), 0u);
    ASSERT_EQ(install(scope, L" /NoTerminalProfile"), 0u);
    EXPECT_FALSE(file_exists(file));
    ASSERT_EQ(uninstall(scope), 0u);
    remove_tree(folder);
  }
}

// The installed dispatcher starts another recorded version by -V: (here a copy
// of the installation recorded as 4.5.2), and its own by its own number.
TEST_F(InstallerVersions, TheInstalledDispatcherStartsTheVersionAskedFor) {
  for (const Scope &scope : scopes()) {
    SCOPED_TRACE(scope.option);
    ASSERT_EQ(install(scope), 0u);
    const std::wstring older = root + L"\\Vek-4.5.2";
    copy_tree(scope.dir, older);
    reg_set_string(scope.hive, kProduct64 + L"\\4.5.2 " + kStage, L"InstallPath", older);
    const auto homeText = [](const std::wstring &home) {
      return narrow(home.find(L' ') != std::wstring::npos ? short_path(home) : home);
    };
    struct {
      std::string tag;
      std::wstring home;
    } cases[] = {{"-V:4.5", older}, {"-V:" + narrow(kVersion), scope.dir}, {"-V:4", scope.dir}};
    for (const auto &c : cases) {
      RunResult r = run(scope.dir + L"\\bin\\Vek.exe", {c.tag, "VEKHOME"});
      EXPECT_EQ(r.status, 0u) << c.tag << r.err;
      EXPECT_EQ(r.rawOut, homeText(c.home)) << c.tag;
    }
    RunResult script = run(older + L"\\bin\\Vekscript.exe",
                           {"-V:" + narrow(kVersion), "-e", "quit 4"});
    EXPECT_EQ(script.status, 4u) << script.err;
    RunResult none = run(scope.dir + L"\\bin\\Vek.exe", {"-V:4.7"});
    EXPECT_EQ(none.status, 32u);
    EXPECT_NE(none.err.find(narrow(scope.dir)), std::string::npos) << none.err;
    EXPECT_NE(none.err.find(narrow(older)), std::string::npos) << none.err;
    ASSERT_EQ(uninstall(scope), 0u);
    remove_tree(older);
    reg_delete_tree(scope.hive, L"Software\\Tarquel");
  }
}

// The Windows Installer package, for all users: its own App Paths values,
// which go with it.
TEST_F(InstallerVersions, ThePackageNamesItsVersionUnderAppPaths) {
  const std::wstring msi = release_dir() + L"\\" + package_name() + L".msi";
  const std::wstring dir = scopes()[0].dir;
  const auto before = appPathsTree();
  ASSERT_EQ(run_line(L"msiexec.exe /i " + quote_for_test(msi) + L" /qn").status, 0u);
  EXPECT_EQ(appPath(HKEY_LOCAL_MACHINE, L"Vek.exe"), dir + L"\\bin\\Vek.exe");
  EXPECT_EQ(appPath(HKEY_LOCAL_MACHINE, L"Vekscript.exe"), dir + L"\\bin\\Vekscript.exe");
  EXPECT_EQ(appPath(HKEY_CURRENT_USER, L"Vek.exe"), std::nullopt);
  ASSERT_EQ(run_line(L"msiexec.exe /x " + quote_for_test(msi) + L" /qn").status, 0u);
  EXPECT_EQ(appPathsTree(), before);
}

TEST_F(InstallerVersions, AProfileTheUserChangedStays) {
  const Scope scope = scopes()[1];
  const std::wstring file = fragments(scope) + L"\\Vek-" + kVersion + L".json";
  remove_tree(fragments(scope));
  ASSERT_EQ(install(scope), 0u);
  std::string mine = read_file(file);
  ASSERT_NE(mine.find("%USERPROFILE%"), std::string::npos);
  mine.replace(mine.find("%USERPROFILE%"), 13, "D:\\\\Work");
  write_file(file, mine);
  ASSERT_EQ(uninstall(scope), 0u);
  EXPECT_EQ(read_file(file), mine);
  ASSERT_EQ(install(scope), 0u);
  EXPECT_EQ(read_file(file), mine) << "a repair keeps it too";
  ASSERT_EQ(uninstall(scope), 0u);
  remove_tree(fragments(scope));
}

}  // namespace
