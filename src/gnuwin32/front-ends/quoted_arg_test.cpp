// Quoting: the fixed examples, and a round trip through real child processes.
#include "quoted_arg.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

// Sizes the buffer to exactly what before, the quoted argument and the final zero need, then
// appends behind before. Returning buf.c_str() ends the result at the first zero, so spare room
// would not show in it; the separate length check in Examples covers that.
std::string quoted(const std::string &arg, const std::string &before = "") {
  std::string buf(before.size() + quoted_arg_len(arg.c_str()) + 1, '\0');
  buf.replace(0, before.size(), before);
  quoted_arg_cat(buf.data(), arg.c_str());
  return buf.c_str();
}

struct Example {
  const char *arg;
  const char *quoted;
  // Bytes with both quotes but without the final zero: "abc" gives 5.
  size_t len;
};

TEST(Quoting, Examples) {
  const Example examples[] = {
      {"abc", "\"abc\"", 5},
      {"a b", "\"a b\"", 5},
      {"", "\"\"", 2},
      {"a\"b", "\"a\\\"b\"", 6},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", 12},
      {"a\\b", "\"a\\b\"", 5},
      {"C:\\dir\\", "\"C:\\dir\\\\\"", 10},
      {"\\\\server\\share", "\"\\\\server\\share\"", 16},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\"", 10},
      {"\\\\", "\"\\\\\\\\\"", 6},
      {"\"", "\"\\\"\"", 4},
      {"\xc3\xbc\tx", "\"\xc3\xbc\tx\"", 6},
  };
  for (const auto &e : examples) {
    EXPECT_EQ(quoted(e.arg), e.quoted) << e.arg;
    EXPECT_EQ(quoted_arg_len(e.arg), e.len) << e.arg;
  }
}

TEST(Quoting, AppendsAtTheEndOfWhatIsThere) {
  EXPECT_EQ(quoted("b c", "x "), "x \"b c\"");
}

/// Arguments built from the characters that matter to quoting.
std::vector<std::string> generatedArguments() {
  const std::vector<std::string> pieces = {"\\", "\\\\", "\"", " ", "\t", "a", "\xc3\xa9",
                                           "\xe6\x97\xa5", "&", "%PATH%"};
  // The fixed seed makes each run test the same arguments, so a failure can be repeated.
  std::mt19937 random(20261220);
  std::vector<std::string> args = {"", "\\", "\\\\\\", "\"", "\"\"", " ", "a\\", "a\\\\\"b"};
  for (int i = 0; i < 120; i++) {
    std::string arg;
    int n = random() % 7;
    for (int j = 0; j < n; j++)
      arg += pieces[random() % pieces.size()];
    args.push_back(arg);
  }
  return args;
}

TEST(Quoting, RoundTripThroughAChildProcess) {
  std::vector<std::string> args = generatedArguments();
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
  // One more than args because the program's own name comes first, hence i + 1 below. The sizes
  // are asserted, not just expected, since the loop indexes by them.
  ASSERT_EQ(records[0].argv.size(), args.size() + 1);
  ASSERT_EQ(records[0].wargv.size(), args.size() + 1);
  for (size_t i = 0; i < args.size(); i++) {
    EXPECT_EQ(records[0].argv[i + 1], args[i]) << "C runtime, argument " << i;
    EXPECT_EQ(records[0].wargv[i + 1], args[i]) << "CommandLineToArgvW, argument " << i;
  }
}

}  // namespace
