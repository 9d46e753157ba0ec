#include "command_child.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandChild, HowEachKindOfWordIsFound) {
  struct Case {
    const char *word;
    ProgramSearch search;
    const char *program;
    bool quoted;
    const char *fixed;
    bool closeWithoutArgs;
  };
  constexpr ProgramSearch kInstalled = ProgramSearch::Installed;
  constexpr ProgramSearch kPath = ProgramSearch::PathOnly;
  constexpr ProgramSearch kWord = ProgramSearch::CommandWord;
  const Case cases[] = {
      {"REMOVE", kInstalled, "H/bin/x64/Vekterm.exe", true,
       " -f \"H/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --args",
       true},
      {"open", kInstalled, "H/bin/x64/open.exe", true, "", true},
      {"texify", kPath, "texify.exe", false,
       " -I \"H/share/texmf/tex/latex\" -I \"H/share/texmf/bibtex/bst\"", true},
      {"config", kPath, "sh", false, " \"H/bin/config.sh\"", true},
      {"tool.sh", kPath, "sh", false, " tool.sh", false},
      {"my tool.sh", kPath, "sh", false, " my tool.sh", false},
      {"x.pl", kPath, "perl", false, " x.pl", false},
      {"a.sh.pl", kPath, "perl", false, " a.sh.pl", false},
      {".sh", kPath, "sh", false, " .sh", false},
      {"a\"b.sh", kPath, "sh", false, " a\"b.sh", true},
      {"tool.SH", kWord, "tool.SH", false, "", false},
      {"sh", kWord, "sh", false, "", false},
      {"make", kWord, "make", false, "", false},
      {"install", kWord, "install", false, "", false},
      {"BATCH2", kWord, "BATCH2", false, "", false},
      {"\"C:\\R&D\\x.exe\"", kWord, "\"C:\\R&D\\x.exe\"", false, "", true},
  };
  for (const auto &c : cases) {
    Child child = command_child(c.word, "H", {"a"});
    EXPECT_EQ(child.search, c.search) << c.word;
    EXPECT_EQ(child.program, c.program) << c.word;
    EXPECT_EQ(child.quoteProgram, c.quoted) << c.word;
    EXPECT_EQ(child.fixed, c.fixed) << c.word;
    EXPECT_EQ(child.closeWithoutArgs, c.closeWithoutArgs) << c.word;
    EXPECT_EQ(child.args, std::vector<std::string>{"a"}) << c.word;
  }
  EXPECT_EQ(command_child("INSTALL", "H", {}).separator, "nextArg");
  EXPECT_EQ(command_child("make", "H", {}).separator, " ");
}

}  // namespace
