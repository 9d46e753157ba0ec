// Quoting: the fixed examples, and a round trip through the documented rules
// by which a child splits its command line.
#include "quoted_arg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argv_rules.h"
#include "quoting_samples.h"

namespace {

struct Example {
  const char *arg;
  const char *quoted;
  // The expected quoted_arg_len: the outer quotes count, the terminator does not.
  size_t len;
};

TEST(Quoting, Examples) {
  // For a, two backslashes, a quote and b, the length is 1 + (2 * 2 + 2) + 1 + 2 = 10: the run is
  // doubled, and the quote takes a backslash of its own.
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

TEST(Quoting, AppendsAtTheEndOfWhatIsThere) { EXPECT_EQ(quoted("b c", "x "), "x \"b c\""); }

TEST(Quoting, RoundTripThroughTheSplittingRules) {
  std::vector<std::string> args = quoting_samples();
  // No program name leads this line, so the split result compares with args directly; the blank
  // before the first argument must not yield an empty one.
  std::string line;
  for (const auto &arg : args)
    line = quoted(arg, line + " ");
  EXPECT_EQ(split_arguments(line), args);
}

}  // namespace
