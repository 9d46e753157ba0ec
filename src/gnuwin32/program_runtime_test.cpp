// The pieces that take the place of the C++ and MinGW runtimes' own in every
// program (cmake/programs.cmake) behave as the runtimes' do, seen from a
// program linked like the installed ones.
#include <gtest/gtest.h>

#include "process.h"
#include "trees.h"

namespace {

RunResult runProbe(const std::vector<std::string> &args) {
  RunResult result = run(test_bin() + L"\\program_runtime_probe.exe", args);
  EXPECT_TRUE(result.started);
  return result;
}

TEST(ProgramRuntime, AllocationFailureIsCaughtInEveryThread) {
  RunResult result = runProbe({"alloc", "alloc-thread", "alloc"});
  EXPECT_EQ(result.status, 0u) << result.err;
  EXPECT_EQ(result.out, "caught\ncaught\ncaught\n");
}

TEST(ProgramRuntime, StaticMadeOnceWhileThreadsRace) {
  RunResult result = runProbe({"statics"});
  EXPECT_EQ(result.status, 0u) << result.err;
  EXPECT_EQ(result.out, "made 1, seen by 8\n");
}

TEST(ProgramRuntime, PrintfWritesAsC99Says) {
  RunResult result = runProbe({"format"});
  EXPECT_EQ(result.status, 0u) << result.err;
  EXPECT_EQ(result.out,
            "cut 14 [abcdefg] exact 6 [abcde] needed 26\n"
            "[t\xc3\xbcr|-7|abc|Z|ff|   ab|4  |4000000000]\n");
  EXPECT_EQ(result.err, "to stderr\n");
}

/// What the library reports by throwing, and nothing catches, ends the
/// program as an uncaught exception does: the message, then abort's status 3.
TEST(ProgramRuntime, LibraryMisuseEndsInTerminate) {
  for (const char *misuse : {"length", "substr"}) {
    SCOPED_TRACE(misuse);
    RunResult result = runProbe({misuse});
    EXPECT_EQ(result.status, 3u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, 17), "terminate called\n") << result.err;
  }
}

}  // namespace
