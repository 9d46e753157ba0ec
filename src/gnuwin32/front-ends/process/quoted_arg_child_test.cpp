// Quoting: a round trip through a real child process, whose C runtime and
// CommandLineToArgvW must both give back every argument exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "quoted_arg.h"
#include "quoting_samples.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

TEST(Quoting, RoundTripThroughAChildProcess) {
  std::vector<std::string> args = quoting_samples();
  std::string line = quoted(narrow(recorder_exe()));
  for (const auto &arg : args)
    line = quoted(arg, line + " ");
  std::wstring record = scratch_dir() + L"\\record.txt";
  RunOptions options;
  options.env = {{L"VEK_RECORD", record}};
  RunResult r = run_line(widen(line), options, recorder_exe());
  ASSERT_TRUE(r.started);
  auto records = read_records(record);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].argv.size(), args.size() + 1);
  ASSERT_EQ(records[0].wargv.size(), args.size() + 1);
  for (size_t i = 0; i < args.size(); i++) {
    EXPECT_EQ(records[0].argv[i + 1], args[i]) << "C runtime, argument " << i;
    EXPECT_EQ(records[0].wargv[i + 1], args[i]) << "CommandLineToArgvW, argument " << i;
  }
}

}  // namespace
