// The launchers' console control handler, called directly: a closed console,
// a log-off or a shut-down cannot be sent from a test's terminal.
#include "console_events.h"

#include <gtest/gtest.h>

#include "process.h"
#include "record.h"
#include "trees.h"

namespace {

TEST(ConsoleEvents, CtrlCAndCtrlBreakAreLeftToTheChild) {
  EXPECT_TRUE(CtrlHandler(CTRL_C_EVENT));
  EXPECT_TRUE(CtrlHandler(CTRL_BREAK_EVENT));
}

// The system gives every process of the console a few seconds after these
// events; the child is in the launcher's job, so the launcher must stay until
// the child has used them (here: until its wait is over and it has written
// its record a second time).
TEST(ConsoleEvents, ClosingEventsWaitForTheChild) {
  std::wstring record = scratch_dir() + L"\\record.txt";
  for (DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    DeleteFileW(record.c_str());
    RunOptions options;
    options.env = {{L"VEK_RECORD", record}, {L"VEK_RECORD_WAIT_MS", L"800"}};
    Started child = launch_program(recorder_exe(), {}, options);
    ASSERT_TRUE(child.ok());
    leave_console_to_child(child.process());
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(CtrlHandler(type)) << "then the default course: the launcher ends";
    EXPECT_GE(GetTickCount64() - start, 500u) << type;
    EXPECT_EQ(WaitForSingleObject(child.process(), 0), WAIT_OBJECT_0) << type;
    EXPECT_EQ(read_records(record).size(), 2u) << type << ": the child's wait was cut short";
    // Once it has ended, the next event takes its default course at once.
    start = GetTickCount64();
    EXPECT_FALSE(CtrlHandler(type));
    EXPECT_LT(GetTickCount64() - start, 500u);
  }
}

}  // namespace
