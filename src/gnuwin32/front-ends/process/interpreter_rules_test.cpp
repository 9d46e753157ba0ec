// How the interpreter's view of a command line is reproduced.
#include "interpreter_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramWord, QuotedOrUpToTheFirstBlank) {
  EXPECT_EQ(program_word("\"C:\\a b\\x.exe\" y").name, "C:\\a b\\x.exe");
  EXPECT_TRUE(program_word("\"C:\\a b\\x.exe\" y").quoted);
  EXPECT_EQ(program_word("\"C:\\unclosed").name, "C:\\unclosed");
  // Only a quote at the very start makes a quoted word; the one before -j4 lies past the blank and
  // plays no part.
  EXPECT_EQ(program_word("make \"-j4\"").name, "make");
  EXPECT_EQ(program_word("sh\ttool.sh").name, "sh");
  EXPECT_FALSE(program_word("make").quoted);
}

TEST(ProgramWord, BuiltinsAndStartableFiles) {
  EXPECT_TRUE(is_interpreter_builtin("echo"));
  EXPECT_TRUE(is_interpreter_builtin("DIR"));
  EXPECT_FALSE(is_interpreter_builtin("make"));
  EXPECT_TRUE(is_directly_startable("C:\\x\\sh.EXE"));
  EXPECT_TRUE(is_directly_startable("a.com"));
  EXPECT_FALSE(is_directly_startable("tool.bat"));
  // The suffix compared includes its dot, so a bare "exe" does not match.
  EXPECT_FALSE(is_directly_startable("exe"));
}

TEST(ProgramWord, InTheInterpretersOwnSyntax) {
  for (const char *word :
       {"prog>out1.txt", "(prog 2)", "@echo", "a|b", "a&b", "x<in", "^x", "%EDITOR%", "echo.",
        "ECHO:", "echo/", "echo(", "cd..", "cd\\", "dir/w", "echo,"})
    EXPECT_TRUE(holds_interpreter_syntax(word)) << word;
  // Near misses: the @ in "a@b" is not in front, "verify" begins with the built-in "ver" but goes
  // on with a letter, and the "echo." in "x.echo." does not start the word. A blank, as in "prog
  // 2", is not syntax either.
  for (const char *word : {"make", "echo", "tool.bat", "C:\\x\\make.exe", "a@b", "prog 2", "echoes",
                           "verify", "cdx", "x.echo."})
    EXPECT_FALSE(holds_interpreter_syntax(word)) << word;
}

}  // namespace
