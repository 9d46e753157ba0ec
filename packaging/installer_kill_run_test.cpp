// The installer and the uninstaller cut short, as End task, a log-off, a
// power cut or a deployment tool's time-out cut them: each run is killed
// (with every process it started) at tenths of the length of a whole run and
// at a few random moments, then the next run of the installer or the
// uninstaller is made, and the machine must then be as a whole run leaves
// it: the installation's files by their bytes, its shortcuts, its entry and
// record, PATH, the folders; or, after an uninstall, a clean machine. The
// user's edit of a configuration file is in its file after every kill.
// Under Wine a killed process reports 0 to its parent: the state is read,
// never the status of the killed run. In a prefix of its own (kill_prefix).
#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "package_testing.h"
#include "process.h"
#include "registry.h"
#include "shell_testing.h"
#include "text.h"
#include "trees.h"
#include "unique_handle.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vek-" + kVersion;
const std::wstring kAppPathsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const std::wstring kMachineEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::string kUsersEdit = "# mine\nMY_SETTING=kept after every kill\n";

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

/// Where a kind of run installs, and its options.
struct Place {
  const char *what;
  std::wstring options;  ///< after /S; /D= last when given
  std::wstring folder;
  KNOWNFOLDERID menu;
};

Place allUsers() {
  return {"for all users", L" /AllUsers",
          knownFolder(FOLDERID_ProgramFiles) + L"\\Vek\\Vek-" + kVersion, FOLDERID_CommonPrograms};
}

Place currentUser() {
  // Below folders that the installer makes, with a blank and non-ASCII letters.
  const std::wstring folder = knownFolder(FOLDERID_LocalAppData) + L"\\" +
                              widen("K\xc3\xa4lte Tests") + L"\\Vek " + kVersion;
  return {"for the current user", L" /CurrentUser /D=" + folder, folder, FOLDERID_Programs};
}

/// Where each run writes its log (/LOG=), read after it for the story of a
/// broken state.
std::wstring runLog() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp, length) + L"vek-kill-run.log";
}

std::wstring installLine(const Place &place) {
  return quote_for_test(setupExe()) + L" /S /LOG=" + runLog() + place.options;
}

std::wstring uninstallLine(const Place &place) {
  return quote_for_test(place.folder + L"\\Uninstall.exe") + L" /S /LOG=" + runLog();
}

/// The runs since the last whole uninstall or install that a check took as
/// its start: each one's line, how it ended, and what it logged.
std::string &runStory() {
  static std::string story;
  return story;
}

/// The log that the run just ended wrote (UTF-16 with a byte-order mark),
/// then removes it, so that a run that writes none shows none.
std::string takeRunLog() {
  const std::string bytes = read_file(runLog());
  DeleteFileW(runLog().c_str());
  std::wstring text(bytes.size() / 2, L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  if (!text.empty() && text.front() == 0xFEFF)
    text.erase(0, 1);
  return narrow(text);
}

/// What the runs change, in both scopes: the installation's files, the
/// folders above it, the shortcuts (by what they start), the entry and the
/// record, App Paths, Windows Terminal's fragments, and both PATH values.
struct Snapshot {
  std::map<std::wstring, std::string> files;
  std::map<std::wstring, std::string> registry;
  std::map<std::wstring, std::wstring> shortcuts;
  std::set<std::wstring> folders;
  bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const Place &place) {
  Snapshot shot;
  shot.files = tree_contents(place.folder);
  for (std::wstring f = place.folder; f.size() > 3; f = f.substr(0, f.rfind(L'\\')))
    if (file_exists(f))
      shot.folders.insert(f);
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::wstring prefix = hive == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\";
    for (const std::wstring &key : {kUninstallKey, std::wstring(L"Software\\Tarquel"),
                                    kAppPathsKey + L"Vek.exe", kAppPathsKey + L"Vekscript.exe"})
      if (auto tree = reg_read_tree(hive, key))
        flatten_registry(*tree, prefix + key, shot.registry);
    const std::wstring environment = hive == HKEY_CURRENT_USER ? std::wstring(L"Environment")
                                                               : kMachineEnvironment;
    if (auto tree = reg_read_tree(hive, environment))
      for (const auto &[name, value] : tree->values)
        if (_wcsicmp(name.c_str(), L"Path") == 0)
          shot.registry[prefix + L"PATH"] = std::to_string(value.type) + ":" +
                                            std::string(value.data.begin(), value.data.end());
  }
  // Windows Terminal's fragments of both scopes.
  for (const KNOWNFOLDERID &data : {FOLDERID_LocalAppData, FOLDERID_ProgramData}) {
    const std::wstring fragments = knownFolder(data) +
                                   L"\\Microsoft\\Windows Terminal\\Fragments\\Vek";
    if (file_exists(fragments))
      shot.folders.insert(fragments);
    for (const auto &[path, text] : tree_contents(fragments))
      shot.files[fragments + L"\\" + path] = text;
  }
  for (const KNOWNFOLDERID &menu : {FOLDERID_Programs, FOLDERID_CommonPrograms}) {
    const std::wstring folder = knownFolder(menu) + L"\\" + product_name();
    if (file_exists(folder))
      shot.folders.insert(folder);
    for (const auto &[name, size] : tree_files(folder))
      shot.shortcuts[folder + L"\\" + name] = shortcutTarget(folder + L"\\" + name).first;
  }
  return shot;
}

std::string differences(const Snapshot &want, const Snapshot &got) {
  std::string text = map_differences(want.files, got.files, "file");
  // The list of installed files in full: which entry differs.
  for (const auto &[name, list] : want.files)
    if (name.ends_with(L".sha256") && got.files.count(name) && got.files.at(name) != list)
      text += "was:\n" + list + "is:\n" + got.files.at(name);
  text += map_differences(want.registry, got.registry, "registry");
  text += map_differences(want.shortcuts, got.shortcuts, "shortcut");
  std::map<std::wstring, int> wantFolders, gotFolders;
  for (const auto &f : want.folders)
    wantFolders[f] = 1;
  for (const auto &f : got.folders)
    gotFolders[f] = 1;
  return text + map_differences(wantFolders, gotFolders, "folder");
}

/// Each process and its parent, as the system lists them now.
std::multimap<DWORD, DWORD> childrenByParent() {
  std::multimap<DWORD, DWORD> children;
  HANDLE shot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (shot == INVALID_HANDLE_VALUE)
    return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(shot, &entry); more; more = Process32NextW(shot, &entry))
    if (entry.th32ProcessID != entry.th32ParentProcessID)
      children.emplace(entry.th32ParentProcessID, entry.th32ProcessID);
  CloseHandle(shot);
  return children;
}

/// One process, told apart from a later one that the system gave the same
/// id (Wine gives a freed id again soon) by when it began.
struct Instance {
  DWORD pid = 0;
  ULONGLONG began = 0;
};

ULONGLONG ticks(const FILETIME &t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

/// Kills the process that handle opens (with the rights to end it and read
/// its times) and says which it was.
Instance killInstance(HANDLE process, DWORD pid) {
  Instance killed{pid};
  FILETIME began{}, ended{}, kernel{}, user{};
  if (GetProcessTimes(process, &began, &ended, &kernel, &user))
    killed.began = ticks(began);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 10000);
  return killed;
}

/// Every process the test has killed, and every one they had started.
std::vector<Instance> &killedProcesses() {
  static std::vector<Instance> killed;
  return killed;
}

/// Whether a process that began at began with the parent id parent was
/// started by one the test killed: one with that id that began before it.
/// **Wine ≠ Windows:** a child that its parent was starting when the parent
/// was killed can be listed with a start time after its parent's end (asking
/// for a start before that end left a dozen such children alive in a run).
/// While the test sweeps, no process of its own runs, so a later process
/// with a killed one's id has no children then.
bool startedByKilled(DWORD parent, ULONGLONG began) {
  const std::vector<Instance> &ours = killedProcesses();
  return std::any_of(ours.begin(), ours.end(),
                     [&](const Instance &i) { return i.pid == parent && i.began <= began; });
}

/// Kills the children of killed processes that the list shows now, parents
/// before their children (none sees a child of its own die); true when it
/// found any.
bool killListedStragglers() {
  bool found = false;
  for (const auto &[parent, child] : childrenByParent()) {
    UniqueHandle process(OpenProcess(
        PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child));
    FILETIME began{}, ended{}, kernel{}, user{};
    // An ended one (listed while a handle holds it) is not killed again.
    if (!is_open(process) || !GetProcessTimes(process.get(), &began, &ended, &kernel, &user) ||
        ticks(ended) != 0 || !startedByKilled(parent, ticks(began)))
      continue;
    killedProcesses().push_back(killInstance(process.get(), child));
    found = true;
  }
  return found;
}

/// Kills such children until the list has shown none for quietRounds reads
/// in a row, a tenth of a second apart.
void killStragglers(int quietRounds) {
  for (int quiet = 0;;) {
    quiet = killListedStragglers() ? 0 : quiet + 1;
    if (quiet >= quietRounds)
      return;
    Sleep(100);
  }
}

/// Kills root and every process it started, directly or not, as a power cut
/// ends them all. **Wine ≠ Windows:** a child that its parent was starting
/// when the parent was killed shows up in the list of processes only a
/// moment later (on a loaded machine, seconds later), and then waits for
/// ever, its program file in use: the list is read again until it has stayed
/// free of them for a while, and once more before every run and between the
/// cases, for one that came later still (startedByKilled: none of the later
/// runs' processes is taken for one).
void killTree(HANDLE root, DWORD rootPid) {
  killedProcesses().push_back(killInstance(root, rootPid));
  killStragglers(5);
}

/// A run of line: its length in milliseconds when it was let finish, or
/// nullopt when it was killed after killAfterMs, with all it had started
/// (a power cut leaves no helper running either).
std::optional<unsigned> runOrKill(const std::wstring &line, std::optional<unsigned> killAfterMs) {
  // What earlier kills left and the list shows only now goes first.
  killStragglers(1);
  // The runs' standard handles lead nowhere. Wine hands a child its
  // parent's standard handles even without inheritance, and a grandchild
  // half made when the tree is killed keeps them for ever: with the test's
  // own (ctest's pipe) the test would be held open after it ended.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                               nullptr));
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
  PROCESS_INFORMATION process{};
  std::wstring mutableLine = line;
  const auto start = std::chrono::steady_clock::now();
  if (!is_open(nul) || !CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << narrow(line);
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  const DWORD waited = WaitForSingleObject(process.hProcess, killAfterMs ? *killAfterMs : 300000);
  std::optional<unsigned> length;
  std::string ending;
  if (waited == WAIT_OBJECT_0 && !killAfterMs) {
    length = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    ending = "status " + std::to_string(status);
  } else {
    killTree(process.hProcess, process.dwProcessId);
    ending = "killed at " + std::to_string(killAfterMs ? *killAfterMs : 300000) + " ms";
  }
  CloseHandle(process.hProcess);
  runStory() += narrow(line) + ": " + ending + "\n" + takeRunLog();
  return length;
}

/// How many of killMoments' moments are tenths; the others are random.
constexpr std::size_t kTenths = 9;

/// The moments to kill a run of length ms at: each tenth, and a few at random
/// (a seed of its own each time, printed so that a failure can be made again:
/// VEK_KILL_SEED gives it).
std::vector<unsigned> killMoments(unsigned ms) {
  std::vector<unsigned> moments;
  for (unsigned tenth = 1; tenth <= kTenths; tenth++)
    moments.push_back(ms * tenth / 10);
  const char *given = std::getenv("VEK_KILL_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                              : std::random_device{}();
  std::printf("random kill moments from seed %u\n", seed);
  std::mt19937 random(seed);
  for (int i = 0; i < 3; i++)
    moments.push_back(std::uniform_int_distribution<unsigned>(1, ms)(random));
  return moments;
}

/// Counts the kills of one kind and the broken states the next run left.
struct Tally {
  const char *what;
  unsigned length = 0;
  int kills = 0;
  int broken = 0;
  ~Tally() {
    std::printf("%s: a whole run %u ms; %d kills, %d partial states after the next run\n", what,
                length, kills, broken);
  }
};

void expectLike(const Snapshot &want, const Place &place, Tally &tally, unsigned moment) {
  const Snapshot got = snapshot(place);
  if (got != want) {
    tally.broken++;
    // The runs first: ctest keeps only the start of a long output.
    ADD_FAILURE() << tally.what << ", killed at " << moment << " ms: the runs:\n"
                  << runStory() << "after the next run:\n"
                  << differences(want, got);
  }
}

/// After a random kill, the run that takes it back or finishes it is killed
/// too (at half the moment, while it is at that work): the run after it must
/// still leave the machine whole.
void killTheRecovery(const std::wstring &line, std::size_t index, unsigned moment, Tally &tally) {
  if (index < kTenths)
    return;
  runOrKill(line, moment / 2 + 1);
  tally.kills++;
}

class KilledRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(file_exists(setupExe())) << "no installer at " << narrow(setupExe());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    installer_reports_windows(L"win10");
  }
  // What an earlier case's kills left half made, once nothing runs: its
  // program file in use would make the next case's runs refuse.
  void TearDown() override {
    killStragglers(5);
    CoUninitialize();
  }

  /// Uninstalls whatever is installed at place and checks the machine is as
  /// clean as before.
  void uninstallTo(const Place &place, const Snapshot &clean) {
    if (file_exists(place.folder + L"\\Uninstall.exe"))
      runOrKill(uninstallLine(place), std::nullopt);
    const Snapshot now = snapshot(place);
    ASSERT_TRUE(now == clean) << "the whole uninstall: the runs:\n"
                              << runStory() << "after them:\n"
                              << differences(clean, now);
  }

  /// A fresh install at place killed at each moment, then installed again.
  void killFreshInstalls(const Place &place) {
    Tally tally{place.what};
    const Snapshot clean = snapshot(place);
    auto length = runOrKill(installLine(place), std::nullopt);
    ASSERT_TRUE(length);
    tally.length = *length;
    const Snapshot installed = snapshot(place);
    ASSERT_TRUE(installed.files.count(L"Uninstall.exe")) << "the whole install";
    ASSERT_NO_FATAL_FAILURE(uninstallTo(place, clean));
    const std::vector<unsigned> moments = killMoments(*length);
    for (std::size_t i = 0; i < moments.size(); i++) {
      runStory().clear();
      runOrKill(installLine(place), moments[i]);
      tally.kills++;
      killTheRecovery(installLine(place), i, moments[i], tally);
      runOrKill(installLine(place), std::nullopt);
      expectLike(installed, place, tally, moments[i]);
      ASSERT_NO_FATAL_FAILURE(uninstallTo(place, clean));
    }
  }
};

TEST_F(KilledRuns, AFreshInstallForAllUsersCutShortIsTakenBack) { killFreshInstalls(allUsers()); }

TEST_F(KilledRuns, AFreshInstallForOneUserCutShortIsTakenBack) { killFreshInstalls(currentUser()); }

// The repair's first run puts the new default beside the user's edit
// (Vekcmd_environ.new); each repair after it, killed or not, leaves exactly
// that, and the user's bytes in their file.
TEST_F(KilledRuns, ARepairOverTheUsersEditCutShortKeepsTheEdit) {
  const Place place = currentUser();
  Tally tally{"a repair over an edited etc\\Vekcmd_environ"};
  const Snapshot clean = snapshot(place);
  ASSERT_TRUE(runOrKill(installLine(place), std::nullopt));
  const std::wstring environFile = place.folder + L"\\etc\\Vekcmd_environ";
  write_file(environFile, kUsersEdit);
  auto length = runOrKill(installLine(place), std::nullopt);
  ASSERT_TRUE(length);
  tally.length = *length;
  const Snapshot repaired = snapshot(place);
  ASSERT_EQ(read_file(environFile), kUsersEdit);
  ASSERT_TRUE(repaired.files.count(L"etc\\Vekcmd_environ.new"));
  const std::vector<unsigned> moments = killMoments(*length);
  for (std::size_t i = 0; i < moments.size(); i++) {
    runStory().clear();
    runOrKill(installLine(place), moments[i]);
    tally.kills++;
    EXPECT_EQ(read_file(environFile), kUsersEdit) << "killed at " << moments[i] << " ms";
    killTheRecovery(installLine(place), i, moments[i], tally);
    EXPECT_EQ(read_file(environFile), kUsersEdit) << "its recovery killed too";
    runOrKill(installLine(place), std::nullopt);
    expectLike(repaired, place, tally, moments[i]);
  }
  EXPECT_EQ(read_file(environFile), kUsersEdit);
  runOrKill(uninstallLine(place), std::nullopt);
  EXPECT_EQ(read_file(environFile), kUsersEdit) << "the uninstaller keeps it too";
  remove_tree(place.folder.substr(0, place.folder.rfind(L'\\')));
  const Snapshot now = snapshot(place);
  EXPECT_TRUE(now == clean) << differences(clean, now);
}

// An uninstall killed at any moment is finished by the next run of
// Uninstall.exe (the entry, while it is left, names one that works), or
// taken over by the next run of the installer, which installs; every other
// kill is followed by the installer, and every kill after which
// Uninstall.exe has left the folder (the entry gone before it).
TEST_F(KilledRuns, AnUninstallCutShortIsFinished) {
  const Place place = currentUser();
  Tally tally{"an uninstall"};
  const Snapshot clean = snapshot(place);
  ASSERT_TRUE(runOrKill(installLine(place), std::nullopt));
  const Snapshot installed = snapshot(place);
  auto length = runOrKill(uninstallLine(place), std::nullopt);
  ASSERT_TRUE(length);
  tally.length = *length;
  ASSERT_TRUE(snapshot(place) == clean);
  const std::vector<unsigned> moments = killMoments(*length);
  for (std::size_t i = 0; i < moments.size(); i++) {
    runStory().clear();
    const unsigned moment = moments[i];
    ASSERT_TRUE(runOrKill(installLine(place), std::nullopt));
    runOrKill(uninstallLine(place), moment);
    const bool byUninstaller = i % 2 == 0 && file_exists(place.folder + L"\\Uninstall.exe");
    tally.kills++;
    if (!file_exists(place.folder + L"\\Uninstall.exe")) {
      EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kUninstallKey))
          << "killed at " << moment << " ms: an entry naming an Uninstall.exe that is gone";
    }
    if (byUninstaller) {
      // The entry, where it is left, names an uninstaller that works.
      killTheRecovery(uninstallLine(place), i, moment, tally);
      if (file_exists(place.folder + L"\\Uninstall.exe"))
        runOrKill(uninstallLine(place), std::nullopt);
      else
        runOrKill(installLine(place), std::nullopt);  // the killed recovery had gone that far
      if (file_exists(place.folder + L"\\Uninstall.exe"))
        runOrKill(uninstallLine(place), std::nullopt);
      expectLike(clean, place, tally, moment);
    } else {
      killTheRecovery(installLine(place), i, moment, tally);
      runOrKill(installLine(place), std::nullopt);
      expectLike(installed, place, tally, moment);
      runOrKill(uninstallLine(place), std::nullopt);
      expectLike(clean, place, tally, moment);
    }
    if (HasFatalFailure())
      return;
  }
}

}  // namespace
