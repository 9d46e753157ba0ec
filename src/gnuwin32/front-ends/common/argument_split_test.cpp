// Splitting command text as a program's C runtime does, checked against the
// rules written apart from it (tests/pure/argv_rules.h).
#include "argument_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argv_rules.h"
#include "child_line.h"
#include "hostile.h"

namespace {

TEST(ArgumentSplit, AgreesWithTheRuntimesRules) {
  const char *texts[] = {
      " tool.sh",
      " R&echo INJECTED>f&rem .sh",
      " -I \"C:\\V k/share/texmf/tex/latex\" -I \"C:\\V k/share/texmf/bibtex/bst\"",
      "  a\\\\\"b c\" \\\"d \"e\"\"f\" \"\" \"g\\\\\" h\\",
      "\t\"unclosed x",
      "",
  };
  for (const char *text : texts)
    EXPECT_EQ(split_command_text(text), split_arguments(text)) << text;
}

// Every hostile argument, quoted as the launchers quote passed-on arguments,
// splits back into itself.
TEST(ArgumentSplit, QuotedArgumentsComeBack) {
  std::vector<std::string> all = hostile_arguments();
  std::string text;
  for (const auto &arg : all)
    text += " " + quoted_argument(arg);
  EXPECT_EQ(split_command_text(text), all);
}

}  // namespace
