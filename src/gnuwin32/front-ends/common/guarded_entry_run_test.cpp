// Every program's entry when memory runs out at any allocation of its run:
// each program is replaced, in a copied tree whose home holds a blank and
// non-ASCII characters, by its memory probe (the same program with an
// operator new that fails from the Nth allocation on), and run for every N
// until a run gets through without meeting the failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

struct ProgramRun {
  const wchar_t *probe;  ///< the memory probe's file in the test programs' folder
  const wchar_t *place;  ///< where the program lies below the home
  std::vector<std::string> args;
  bool allocates = true;  ///< false: the run's path makes no allocation to fail
  /// The program's line for it: the entry's, or the one its texts have always had.
  std::string message = "out of memory\n";
};

// clang-format off
const ProgramRun kRuns[] = {
    {L"Vek_memory_probe.exe",       L"bin\\x64\\Vek.exe",       {"CMD", "INSTALL", "pkg.tar.gz"}},
    {L"Vek_memory_probe.exe",       L"bin\\x64\\Vek.exe",       {"--vanilla", "my file.txt"}},
    {L"Vekcmd_memory_probe.exe",    L"bin\\x64\\Vekcmd.exe",    {"open", "f\xc3\xbcr mich.txt"}},
    {L"Vekcmd_memory_probe.exe",    L"bin\\x64\\Vekcmd.exe",    {"BATCH", "missing.Vek"}},
    {L"Vekfe_memory_probe.exe",     L"bin\\Vek.exe",            {"--arch", "x64", "--version"}},
    {L"VekSetReg_memory_probe.exe", L"bin\\x64\\VekSetReg.exe", {"/List"}, false},
    {L"open_memory_probe.exe",      L"bin\\x64\\open.exe",      {"C:\\no such folder\\x.txt"}},
    {L"Vekscript_memory_probe.exe", L"bin\\x64\\Vekscript.exe", {"--version"}, true, "malloc failure\n"},
    {L"Vekscript_memory_probe.exe", L"bin\\x64\\Vekscript.exe", {"-e", "quit"}, true, "malloc failure\n"},
};
// clang-format on

constexpr int kMostAllocations = 2000;

std::string describe(const ProgramRun &run, int n) {
  std::string text = narrow(run.place) + " failing from allocation " + std::to_string(n) + ":";
  for (const std::string &arg : run.args)
    text += " [" + arg + "]";
  return text;
}

TEST(GuardedEntry, OutOfMemoryAtAnyAllocationEndsWithItsStatusAndOneMessage) {
  const std::wstring home = scratch_dir(L"\\V\u00ebk home");
  copy_tree(tree_home(Home::Plain), home);
  const std::wstring log = scratch_dir(L" log") + L"\\failed";
  for (const ProgramRun &run : kRuns) {
    const std::wstring program = home + L"\\" + run.place;
    copy_file(test_bin() + L"\\" + run.probe, program);
    RunOptions options;
    options.cwd = home;
    options.env = {{L"VEK_FE_DRYRUN", L"1"}, {L"VEK_TEST_ALLOCATION_LOG", log}};
    const RunResult whole = ::run(program, run.args, options);
    ASSERT_TRUE(whole.started) << narrow(program);
    int outOfMemory = 0;
    int n = 1;
    for (; n <= kMostAllocations; n++) {
      DeleteFileW(log.c_str());
      RunOptions failing = options;
      failing.env.push_back({L"VEK_TEST_FAIL_ALLOCATION", std::to_wstring(n)});
      const RunResult r = ::run(program, run.args, failing);
      if (!file_exists(log)) {
        // No allocation failed: the run is the ordinary one.
        EXPECT_EQ(r.status, whole.status) << describe(run, n);
        break;
      }
      // Never the terminate handler, a crash or a status that hides the
      // failure: the entry's one line and its status, or a fatal error or
      // refusal of the startup library's (whose C functions return null or
      // end the program when they cannot allocate), or the run's own result
      // where only a courtesy was lost (the trace names no program path).
      EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << describe(run, n) << r.err;
      if (r.err.ends_with(run.message)) {
        EXPECT_EQ(r.status, 1u) << describe(run, n);
        EXPECT_EQ(r.err.find(run.message), r.err.size() - run.message.size())
            << describe(run, n) << r.err;
        outOfMemory++;
      } else if (r.status != whole.status) {
        EXPECT_TRUE(r.status == 1 || r.status == 2)
            << describe(run, n) << " status " << r.status << "\n"
            << r.err;
        EXPECT_FALSE(r.err.empty()) << describe(run, n);
      }
    }
    EXPECT_LE(n, kMostAllocations) << narrow(run.place) << " never got through";
    if (run.allocates)
      EXPECT_GT(outOfMemory, 0) << narrow(run.place) << " never reported running out of memory";
    else
      EXPECT_EQ(n, 1) << narrow(run.place);
  }
}

}  // namespace
