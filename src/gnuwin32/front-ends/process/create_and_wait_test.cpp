// The start path's own checks, on children that the tests start and handles
// that lack a right, so that each call the start path makes fails in turn.
#include "create_and_wait.h"

#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "record.h"
#include "trees.h"

namespace {

HANDLE withRights(HANDLE h, DWORD rights) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, rights, FALSE, 0);
  return copy;
}

TEST(SystemReason, NamesTheNumberAndLeavesNoInsert) {
  std::string bad = system_reason(ERROR_BAD_EXE_FORMAT);  // "%1 is not a valid Win32 application."
  EXPECT_TRUE(bad.ends_with(" (error 193)")) << bad;
  EXPECT_EQ(bad.find('%'), std::string::npos) << bad;
  EXPECT_NE(bad.find("the program"), std::string::npos) << bad;
  EXPECT_TRUE(system_reason(ERROR_FILE_NOT_FOUND).ends_with(" (error 2)"));
  EXPECT_EQ(system_reason(0x2000ABCD), "error 536914893");  // no text for it
}

// A child whose first thread cannot be resumed is ended, not left suspended
// holding the launcher's pipes, and the failure is a start failure.
TEST(StartPath, ChildThatCannotBeLetRunIsEndedAndReported) {
  std::wstring record = scratch_dir() + L"\\record.txt";
  RunOptions env;
  env.env = {{L"VEK_RECORD", record}};
  Started child = launch_program(recorder_exe(), {}, env, true);
  ASSERT_TRUE(child.ok());
  HANDLE noResume = withRights(child.thread(), SYNCHRONIZE);
  std::string reason;
  StartIo io;
  io.failure = &reason;
  EXPECT_EQ(resume_and_wait(child.process(), noResume, "rec.exe", io), kRunNotStarted);
  EXPECT_TRUE(reason.starts_with("it could not be let run: ")) << reason;
  EXPECT_TRUE(reason.ends_with(" (error 5)")) << reason;
  ASSERT_EQ(WaitForSingleObject(child.process(), 5000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(child.process(), &status);
  EXPECT_EQ(status, static_cast<DWORD>(kRunNotStarted));
  EXPECT_TRUE(read_records(record).empty()) << "it never ran";
  CloseHandle(noResume);
}

// Neither a failed wait nor a failed query of the exit code passes for a
// child's status 0.
TEST(StartPath, FailedWaitAndExitCodeQueryHaveStatusesOfTheirOwn) {
  Started child = launch_program(recorder_exe(), {});
  ASSERT_TRUE(child.ok());
  HANDLE noWait = withRights(child.process(), PROCESS_QUERY_LIMITED_INFORMATION);
  EXPECT_EQ(pwait(noWait), kChildWaitFailed);
  HANDLE noQuery = withRights(child.process(), SYNCHRONIZE);
  EXPECT_EQ(pwait(noQuery), kChildStatusUnknown);
  EXPECT_EQ(pwait(child.process()), 0);
  CloseHandle(noWait);
  CloseHandle(noQuery);
}

}  // namespace
