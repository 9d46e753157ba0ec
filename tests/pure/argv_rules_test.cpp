// The documented examples of command-line splitting, so that the splitter the
// quoting is checked against is itself checked.
#include "argv_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ArgvRules, DocumentedExamples) {
  struct {
    const char *line;
    std::vector<std::string> args;
  } cases[] = {
      {R"("abc" d e)", {"abc", "d", "e"}},
      {R"(a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
      {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
      {R"(a"b"" c d)", {R"(ab" c d)"}},
      {R"("" "")", {"", ""}},
      {"  \t x\t", {"x"}},
      {R"("unterminated \)", {R"(unterminated \)"}},
      {R"(tail\)", {R"(tail\)"}},
      {"", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(split_arguments(c.line), c.args) << c.line;
}

}  // namespace
