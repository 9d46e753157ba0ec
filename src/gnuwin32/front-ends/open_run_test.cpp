// open in an installed tree, with test associations registered for all users
// (Wine reads associations from the machine's classes only).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

// Most tests start open.exe by this path; those that check the way through the launchers start
// Vek.exe or Vekcmd.exe instead.
std::wstring openExe() { return tree_home(Home::Plain) + L"\\bin\\x64\\open.exe"; }

// Writes the default value of a key below the machine's classes, creating the key when it is
// missing. A failed creation fails the test but returns only from this function, since ASSERT_EQ
// leaves just the function it stands in.
void setDefault(const std::wstring &key, const std::wstring &value) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + key).c_str(), 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // The null name selects the key's default value. The size is in bytes and counts the closing
  // NUL, so a value of three characters takes 8.
  RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
}

/// Associates files ending in ext with the recording program.
void associateWithRecorder(const std::wstring &ext) {
  // ext starts with its dot: .vekopena gives VekTest.vekopena. Each test that opens files uses an
  // extension of its own, so none rests on another's association.
  std::wstring progId = L"VekTest" + ext;
  setDefault(ext, progId);
  // The quotes around %1 keep a name with a blank, such as my file.vekopenc, one argument of the
  // recorder.
  setDefault(progId + L"\\shell\\open\\command", L"\"" + recorder_exe() + L"\" \"%1\"");
}

/// Waits for n records, up to 60 s (the machine may be loaded): the shell does
/// not wait for what it starts.
std::vector<Record> waitForRecords(const std::wstring &file, size_t n) {
  // 1,200 looks, 50 ms apart, make the 60 s. If too few records have come by then, they are
  // returned as they are, so callers check the size before they index.
  for (int i = 0; i < 1200; i++, Sleep(50)) {
    auto records = read_records(file);
    if (records.size() >= n)
      return records;
  }
  return read_records(file);
}

// record is built from dir, so dir must be declared first. Runs given the same options add to one
// record file, so a later count within a test includes the records of its earlier runs.
struct OpenRun {
  std::wstring dir = scratch_dir();
  std::wstring record = dir + L"\\record.txt";
  RunOptions options;
  OpenRun() {
    options.cwd = dir;
    options.env = {{L"VEK_RECORD", record}};
  }
};

const char kUsage[] =
    "Usage: Vekcmd open file [file ...]\n\n"
    "  opens each file with the application given by\n"
    "  the Windows file association (if any)\n";

// The handlers that open starts run at once and each appends its record to
// one file: every record is kept (two appending at once lost one).
TEST(Open, HandlersThatRecordAtOnceKeepEveryRecord) {
  OpenRun t;
  constexpr int kRounds = 20, kAtOnce = 8;
  for (int round = 0; round < kRounds; round++) {
    // Created suspended and let go together, so that their writes meet.
    std::vector<Started> handlers;
    for (int i = 0; i < kAtOnce; i++) {
      handlers.push_back(
          launch_program(recorder_exe(), {"handler " + std::to_string(i)}, t.options, true));
      ASSERT_TRUE(handlers.back().ok());
    }
    for (Started &handler : handlers)
      ResumeThread(handler.thread());
    for (Started &handler : handlers)
      WaitForSingleObject(handler.process(), INFINITE);
  }
  // 20 rounds of 8 make 160 records. Every handler has ended by now, so one read is enough and no
  // polling is needed.
  EXPECT_EQ(read_records(t.record).size(), std::size_t(kRounds * kAtOnce));
}

TEST(Open, UsageWithoutArgumentsOrWithALeadingHelp) {
  // With x after a leading --help the usage is still all that is written: x is not tried as a
  // file, and the status stays 0.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"--help"}, {"--help", "x"}}) {
    RunResult r = run(openExe(), args);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.err, kUsage);
  }
}

// The name is given with a slash but must reach the handler with a backslash, and the handler must
// run in open's own current folder, which open passes to the shell as a dot.
TEST(Open, OpensWithTheAssociationInTheCurrentFolder) {
  associateWithRecorder(L".vekopena");
  OpenRun t;
  write_file(t.dir + L"\\docs\\index.vekopena", "x");
  RunResult r = run(openExe(), {"docs/index.vekopena"}, t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.err, "");
  auto records = waitForRecords(t.record, 1);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].argv.size(), 2u);
  std::string opened = records[0].argv[1];
  EXPECT_EQ(opened.find('/'), std::string::npos) << opened;
  EXPECT_TRUE(opened.ends_with("docs\\index.vekopena")) << opened;
  EXPECT_EQ(widen(records[0].cwd), t.dir);
}

// The status is the shell's result plus 32: 2 (file not found) gives 34, 31 (no association) gives
// 63. A later failure replaces it; a later success does not reset it.
TEST(Open, StatusTellsOfTheLastFailure) {
  associateWithRecorder(L".vekopenb");
  OpenRun t;
  write_file(t.dir + L"\\a.vekopenb", "x");
  write_file(t.dir + L"\\b.vekopenb", "x");
  write_file(t.dir + L"\\c.zzqnoassoc", "x");

  // After the first place --help is a file name like the others. It fails last, so its 2 decides
  // the status although a.vekopenb opened before it. The message keeps the slash as typed.
  RunResult firstMissing = run(openExe(), {"missing/x.vekopenb", "a.vekopenb", "--help"},
                               t.options);
  EXPECT_EQ(firstMissing.status, 34u);
  EXPECT_EQ(firstMissing.err, "'missing/x.vekopenb' not found\n'--help' not found\n");

  RunResult noAssociation = run(openExe(), {"gone.vekopenb", "gone2.txt", "c.zzqnoassoc"},
                                t.options);
  EXPECT_EQ(noAssociation.status, 63u);
  EXPECT_EQ(noAssociation.err,
            "'gone.vekopenb' not found\n'gone2.txt' not found\n"
            "file association for 'c.zzqnoassoc' not available or invalid\n");

  RunResult allOpen = run(openExe(), {"a.vekopenb", "b.vekopenb"}, t.options);
  EXPECT_EQ(allOpen.status, 0u);
  // One record comes from a.vekopenb in the first run and two from this run; the second run opened
  // nothing.
  EXPECT_EQ(waitForRecords(t.record, 3).size(), 3u);
}

TEST(Open, ReachedThroughTheOpenCommand) {
  associateWithRecorder(L".vekopenc");
  OpenRun t;
  write_file(t.dir + L"\\my file.vekopenc", "x");
  // The blank in the name has to survive the launcher's command line as well as the handler's.
  RunResult r = run(tree_home(Home::Plain) + L"\\bin\\x64\\Vek.exe",
                    {"CMD", "open", "my file.vekopenc"}, t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  auto records = waitForRecords(t.record, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].argv.at(1).ends_with("my file.vekopenc")) << records[0].argv.at(1);
}

// Names outside the system's code page open, and messages name them as given:
// on a pipe in UTF-8 (each line ending in CR LF).
TEST(Open, NonAsciiNamesOpenAndShowAsGiven) {
  // Spelled as UTF-8 bytes, the names do not depend on the encoding the compiler assumes for the
  // source.
  const std::string japan = "\xe6\x97\xa5\xe6\x9c\xac", gruss = "gr\xc3\xbc\xc3\x9f";
  associateWithRecorder(L".vekopend");
  OpenRun t;
  write_file(t.dir + L"\\" + widen(japan + ".vekopend"), "x");
  write_file(t.dir + L"\\" + widen(gruss + ".vekopend"), "x");
  write_file(t.dir + L"\\" + widen(gruss + ".zzqnoassoc"), "x");

  RunResult r = run(openExe(), {japan + ".vekopend", gruss + ".vekopend"}, t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.err, "");
  auto records = waitForRecords(t.record, 2);
  ASSERT_EQ(records.size(), 2u);
  // The handlers run on their own: their records come in either order.
  std::vector<std::string> opened{records[0].wargv.at(1), records[1].wargv.at(1)};
  if (opened[0].ends_with("\\" + gruss + ".vekopend"))
    std::swap(opened[0], opened[1]);
  EXPECT_TRUE(opened[0].ends_with("\\" + japan + ".vekopend")) << opened[0];
  EXPECT_TRUE(opened[1].ends_with("\\" + gruss + ".vekopend")) << opened[1];

  // The middle file opens, so only two messages appear, and the last failure, 31, makes the status
  // 63. rawErr is compared because it keeps the CR LF. The opened file adds a third record to the
  // two of the run before.
  RunResult failing = run(
      openExe(), {"fehlt/" + japan + ".vekopend", gruss + ".vekopend", gruss + ".zzqnoassoc"},
      t.options);
  EXPECT_EQ(failing.status, 63u);
  // clang-format off
  EXPECT_EQ(failing.rawErr, "'fehlt/" + japan + ".vekopend' not found\r\n"
                             "file association for '" + gruss +
                                 ".zzqnoassoc' not available or invalid\r\n");
  // clang-format on
  EXPECT_EQ(waitForRecords(t.record, 3).size(), 3u);
}

TEST(Open, NonAsciiNameThroughTheOpenCommand) {
  const std::string name = "\xe6\x97\xa5\xe6\x9c\xac gr\xc3\xbc\xc3\x9f.vekopene";
  associateWithRecorder(L".vekopene");
  OpenRun t;
  write_file(t.dir + L"\\" + widen(name), "x");
  RunResult r = run(tree_home(Home::NonAscii) + L"\\bin\\x64\\Vek.exe", {"CMD", "open", name},
                    t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  auto records = waitForRecords(t.record, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].wargv.at(1).ends_with("\\" + name)) << records[0].wargv.at(1);

  // The x in front makes a name that does not exist. The status for it, 2 plus 32, must come back
  // through Vekcmd.exe as 34.
  RunResult missing = run(tree_home(Home::NonAscii) + L"\\bin\\x64\\Vekcmd.exe",
                          {"open", "x" + name}, t.options);
  EXPECT_EQ(missing.status, 34u);
  EXPECT_EQ(missing.err, "'x" + name + "' not found\n");
}

}  // namespace
