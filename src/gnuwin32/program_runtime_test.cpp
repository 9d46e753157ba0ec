// The C++ and C runtimes behave as their makers document them, seen from a
// program linked exactly as the installed ones are (cmake/programs.cmake).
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
            "[t\xc3\xbcr|-7|abc|Z|ff|   ab|4  |4000000000]\n"
            "[42|-9000000000|ff]\n");
  EXPECT_EQ(result.err, "to stderr\n");
}

/// Every standard exception the library throws is caught by its class.
TEST(ProgramRuntime, LibraryMisuseIsCaught) {
  RunResult result = runProbe({"misuse"});
  EXPECT_EQ(result.status, 0u) << result.err;
  EXPECT_EQ(result.out,
            "stoi caught\nstoi range caught\nsubstr caught\nreserve caught\nfunction caught\n"
            "logic caught\n");
}

/// What nothing catches ends the program: the message, then abort's status 3.
TEST(ProgramRuntime, UncaughtExceptionEndsInTerminate) {
  RunResult result = runProbe({"uncaught"});
  EXPECT_EQ(result.status, 3u);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(0, 17), "terminate called\n") << result.err;
}

/// Both streams in one file, as `> log 2>&1` has them: standard error is
/// written at once, standard output when it is flushed (here at exit).
TEST(ProgramRuntime, StandardErrorUnbufferedInOneFile) {
  RunOptions options;
  options.outputFile = scratch_dir() + L"\\both.log";
  RunResult result = run(test_bin() + L"\\program_runtime_probe.exe", {"order"}, options);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.status, 0u);
  EXPECT_EQ(result.rawOut, "warning one\r\nwarning two\r\nresult\r\n");
}

}  // namespace
