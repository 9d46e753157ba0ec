// "-V:TAG" as users run it: two installed trees recorded in the registry (one
// for all users, one for the current user), whose architecture programs record
// how they were started, and the dispatcher of either choosing between them.
// The test has a Wine prefix of its own: it rewrites Software\Tarquel\Vek64.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "record.h"
#include "registry.h"
#include "text.h"
#include "tmux_pane.h"
#include "trees.h"

namespace {

using Strings = std::vector<std::string>;

const std::wstring kProduct = L"Software\\Tarquel\\Vek64";

/// A copy of the plain tree whose bin\x64 and bin\i386 programs are the
/// recording program, all of them writing to one record file.
std::wstring recordingTree(const std::wstring &home) {
  copy_tree(tree_home(Home::Plain), home);
  for (const wchar_t *arch : {L"x64", L"i386"})
    for (const wchar_t *program : {L"Vek.exe", L"Vekscript.exe"})
      copy_file(recorder_exe(), home + L"\\bin\\" + arch + L"\\" + program);
  return home;
}

/// 4.5.2 for all users and 4.6.1 for the current user, in trees with blanks
/// and non-ASCII letters in their paths; a 4.4.0 whose home is gone; a 4.3.0
/// whose home has no programs. The records are set aside and put back.
struct RecordedVersions : ::testing::Test {
  RegSetAside aside{{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}, kProduct};
  std::wstring root = scratch_dir();
  std::wstring older = recordingTree(root + L"\\Program Files\\Vek\\Vek 4.5.2 Jürgen");
  std::wstring newer = recordingTree(root + L"\\Users\\Zoë\\Vëk-4.6.1");
  std::wstring empty = root + L"\\Vek-4.3.0";
  std::wstring record = root + L"\\record.txt";

  void SetUp() override {
    make_dirs(empty + L"\\bin\\x64");
    reg_set_string(HKEY_LOCAL_MACHINE, kProduct + L"\\4.5.2 Pre-release", L"InstallPath", older);
    reg_set_string(HKEY_CURRENT_USER, kProduct + L"\\4.6.1 Pre-release", L"InstallPath", newer);
    reg_set_string(HKEY_LOCAL_MACHINE, kProduct + L"\\4.4.0 Pre-release", L"InstallPath",
                   root + L"\\gone\\Vek-4.4.0");
    reg_set_string(HKEY_CURRENT_USER, kProduct + L"\\4.3.0", L"InstallPath", empty);
  }

  RunOptions options(std::vector<std::pair<std::wstring, std::optional<std::wstring>>> more = {}) {
    RunOptions o;
    o.env = {{L"VEK_RECORD", record},
             {L"VEK_RECORD_STATUS", L"7"},
             {L"VEK_ARCH", std::nullopt},
             {L"VEK_FE_DEBUG", std::nullopt},
             {L"VEK_FE_DRYRUN", std::nullopt}};
    o.env.insert(o.env.end(), more.begin(), more.end());
    return o;
  }
  std::vector<Record> records() const { return read_records(record); }
  void forget() const { DeleteFileW(record.c_str()); }
};

std::wstring longForm(const std::wstring &path) {
  std::wstring buffer(32768, L'\0');
  DWORD n = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n > 0 && n < buffer.size() ? n : 0);
  return buffer.empty() ? path : buffer;
}

TEST_F(RecordedVersions, TheTagStartsTheNewestMatchingVersionWithTheRestOfTheArguments) {
  struct {
    const wchar_t *from;  // the dispatcher's name in the older tree's bin
    Strings args;
    std::wstring started;  // below one of the homes
    Strings passed;
  } cases[] = {
      {L"Vek.exe",
       {"-V:4.6", "one", "two words", "ü \"q\" a\\"},
       newer + L"\\bin\\x64\\Vek.exe",
       {"one", "two words", "ü \"q\" a\\"}},
      {L"Vek.exe", {"-V:4"}, newer + L"\\bin\\x64\\Vek.exe", {}},
      {L"Vekscript.exe", {"-V:4.5.2", "s.Vek"}, older + L"\\bin\\x64\\Vekscript.exe", {"s.Vek"}},
      // The dispatcher's own options follow the tag.
      {L"Vek.exe",
       {"-V:4.6.1", "--arch", "32", "CMD", "x"},
       newer + L"\\bin\\i386\\Vek.exe",
       {"CMD", "x"}},
      // Anywhere else "-V:" is an argument like any other, passed on.
      {L"Vek.exe", {"x", "-V:4.6"}, older + L"\\bin\\x64\\Vek.exe", {"x", "-V:4.6"}},
      {L"Vek.exe", {"--arch", "64", "-V:4.6"}, older + L"\\bin\\x64\\Vek.exe", {"-V:4.6"}},
  };
  for (const auto &c : cases) {
    forget();
    std::string label = narrow(c.from) + " " + c.args[0];
    RunResult r = run(older + L"\\bin\\" + c.from, c.args, options());
    EXPECT_EQ(r.status, 7u) << label << r.err;
    EXPECT_EQ(r.err, "") << label;
    std::vector<Record> got = records();
    ASSERT_EQ(got.size(), 1u) << label;
    EXPECT_EQ(_wcsicmp(longForm(widen(got[0].module)).c_str(), longForm(c.started).c_str()), 0)
        << label << ": started " << got[0].module;
    Strings expected = {got[0].argv.at(0)};
    expected.insert(expected.end(), c.passed.begin(), c.passed.end());
    EXPECT_EQ(got[0].argv, expected) << label;
    EXPECT_EQ(got[0].wargv, expected) << label;
  }
}

TEST_F(RecordedVersions, NoVersionThatCanStartStartsNothingAndListsTheInstalledOnes) {
  const std::string olderHome = narrow(older), newerHome = narrow(newer);
  struct {
    const char *tag;
    const wchar_t *from;
    std::string first;
  } cases[] = {
      {"-V:4.7", L"Vek.exe", "-V:4.7: no installed version of Vek is 4.7 or begins with 4.7.\n"},
      {"-V:4.6.10", L"Vek.exe",
       "-V:4.6.10: no installed version of Vek is 4.6.10 or begins with 4.6.10.\n"},
      {"-V:", L"Vekscript.exe",
       "-V:: no version named (write it after the colon, such as -V:4.6)\n"},
      {"-V:4.4", L"Vek.exe",
       "-V:4.4: version 4.4.0 Pre-release (recorded for all users) is recorded at " + narrow(root) +
           "\\gone\\Vek-4.4.0, which is missing\n"},
      {"-V:4.3", L"Vekscript.exe",
       "-V:4.3: version 4.3.0 (recorded for the current user) has no " + narrow(empty) +
           "\\bin\\x64\\Vekscript.exe\n"},
  };
  for (const auto &c : cases) {
    forget();
    RunResult r = run(older + L"\\bin\\" + c.from, {c.tag, "x"}, options());
    EXPECT_EQ(r.status, 32u) << c.tag << r.err;
    EXPECT_TRUE(records().empty()) << c.tag;
    EXPECT_EQ(r.out, "") << c.tag;
    EXPECT_EQ(r.err.substr(0, c.first.size()), c.first) << c.tag;
    // Every record, the newest first, with its home and whose it is.
    std::size_t at = r.err.find("installed versions of Vek, the newest first:\n");
    ASSERT_NE(at, std::string::npos) << r.err;
    std::string list = r.err.substr(at);
    std::size_t n4 = list.find("  4.6.1 Pre-release  " + newerHome + "  (for the current user)\n");
    std::size_t n3 = list.find("  4.5.2 Pre-release  " + olderHome + "  (for all users)\n");
    std::size_t n2 = list.find("  4.4.0 Pre-release  " + narrow(root) +
                               "\\gone\\Vek-4.4.0  (for all users, folder missing)\n");
    std::size_t n1 = list.find("  4.3.0              " + narrow(empty) +
                               "  (for the current user)\n");
    EXPECT_TRUE(n4 < n3 && n3 < n2 && n2 < n1 && n1 != std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - 20), "nothing was started\n") << c.tag;
  }
}

TEST_F(RecordedVersions, NothingRecordedSaysSo) {
  reg_delete_tree(HKEY_CURRENT_USER, kProduct);
  reg_delete_tree(HKEY_LOCAL_MACHINE, kProduct);
  RunResult r = run(older + L"\\bin\\Vek.exe", {"-V:4.6"}, options());
  EXPECT_EQ(r.status, 32u);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(r.err,
            "-V:4.6: no installed version of Vek is 4.6 or begins with 4.6.\n"
            "no version of Vek is recorded (Software\\Tarquel\\Vek64), neither for the current "
            "user nor for all users\nnothing was started\n");
}

TEST_F(RecordedVersions, TheTraceShowsTheRecordChosenAndWhy) {
  for (const wchar_t *variable : {L"VEK_FE_DEBUG", L"VEK_FE_DRYRUN"}) {
    forget();
    RunResult r = run(older + L"\\bin\\Vek.exe", {"-V:4", "a b"}, options({{variable, L"1"}}));
    std::string label = narrow(variable);
    bool dry = label == "VEK_FE_DRYRUN";
    EXPECT_EQ(r.status, dry ? 0u : 7u) << label << r.err;
    EXPECT_EQ(records().size(), dry ? 0u : 1u) << label;
    EXPECT_NE(r.err.find("Vek: -V:4: chose 4.6.1 Pre-release (for the current user, InstallPath " +
                         narrow(newer) +
                         "): the newest of the 4 of 4 records whose version is "
                         "or begins with 4 (4.6.1 Pre-release, 4.5.2 "
                         "Pre-release, 4.4.0 Pre-release, 4.3.0)\n"),
              std::string::npos)
        << label << r.err;
    Strings lines = traced_lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0], "\"" + narrow(newer) + "\\bin\\x64\\Vek.exe\" \"a b\"") << r.err;
  }
  // A refusal is noted too, and is the same in a dry run.
  RunResult r = run(older + L"\\bin\\Vek.exe", {"-V:5"}, options({{L"VEK_FE_DRYRUN", L"1"}}));
  EXPECT_EQ(r.status, 32u);
  EXPECT_NE(r.err.find("Vek: -V:5: none of the 4 records matches\n"), std::string::npos) << r.err;
}

/// True when the process has ended, or ends within ms.
bool endsWithin(unsigned long pid, DWORD ms) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process)
    return true;
  bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

TEST_F(RecordedVersions, AKilledDispatcherTakesTheChosenVersionWithIt) {
  RunOptions o = options({{L"VEK_RECORD_WAIT_MS", L"8000"}});
  o.timeoutMs = 2500;
  RunResult r = run(older + L"\\bin\\Vek.exe", {"-V:4.6", "--vanilla"}, o);
  EXPECT_TRUE(r.timedOut);
  std::vector<Record> got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(endsWithin(got[0].pid, 1000)) << "the chosen version's program ran on";
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, got[0].pid)) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

// At a real console (a tmux pane), Ctrl-C is the chosen version's to handle:
// the dispatcher goes on waiting while it cleans up, and passes its status on.
TEST_F(RecordedVersions, CtrlCIsLeftToTheChosenVersion) {
  if (auto why = TmuxPane::unavailable())
    GTEST_SKIP() << *why;
  copy_file(test_bin() + L"\\ctrlc_child.exe", newer + L"\\bin\\x64\\Vek.exe");
  const std::wstring ready = root + L"\\ready.txt", done = root + L"\\done.txt";
  TmuxPane pane(root);
  ASSERT_TRUE(pane.start(older + L"\\bin\\Vek.exe", {"-V:4.6", "--vanilla"},
                         {{"VEK_TEST_PREFIX", "versions"},
                          {"VEK_CTRLC_READY", narrow(ready)},
                          {"VEK_CTRLC_DONE", narrow(done)},
                          {"VEK_CTRLC_CLEANUP_MS", "1500"}}));
  bool waiting = false;
  for (int i = 0; i < 200 && !(waiting = file_exists(ready)); i++)
    Sleep(100);
  ASSERT_TRUE(waiting) << pane.text();
  pane.press("C-c");
  auto notes = pane.notes();
  pane.kill();
  EXPECT_EQ(notes["status"], "42") << "the dispatcher went on waiting";
  EXPECT_EQ(read_file(done), "cleaned up\n") << "the chosen version finished its clean-up";
}

}  // namespace
