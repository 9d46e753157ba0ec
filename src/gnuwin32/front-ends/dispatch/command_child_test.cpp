/*
 * Checks how command_child divides a word's start into program, fixed text and kind of search.
 * Each row is run with home "H" and no arguments, so the expected strings show where the home was
 * filled in.
 */
#include "command_child.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandChild, HowEachKindOfWordIsFound) {
  struct Case {
    const char *word;
    ProgramSearch search;
    const char *program;
    // Keeps its leading blank, since splitProgram cuts at the blank and not after it; open has
    // nothing behind its program.
    const char *fixed;
  };
  const Case cases[] = {
      {"REMOVE", ProgramSearch::Installed, "H/bin/x64/Vekterm.exe",
       " -f \"H/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --args"},
      {"open", ProgramSearch::Installed, "H/bin/x64/open.exe", ""},
      {"texify", ProgramSearch::PathOnly, "texify.exe",
       " -I \"H/share/texmf/tex/latex\" -I \"H/share/texmf/bibtex/bst\""},
      {"config", ProgramSearch::PathOnly, "sh", " \"H/bin/config.sh\""},
      {"tool.sh", ProgramSearch::PathOnly, "sh", " tool.sh"},
      {"x.pl", ProgramSearch::PathOnly, "perl", " x.pl"},
      {"make", ProgramSearch::CommandWord, "make", ""},
      {"install", ProgramSearch::CommandWord, "install", ""},
  };
  for (const auto &c : cases) {
    Child child = command_child(c.word, "H", {});
    EXPECT_EQ(child.search, c.search) << c.word;
    EXPECT_EQ(child.program, c.program) << c.word;
    EXPECT_EQ(child.fixed, c.fixed) << c.word;
  }
}

}  // namespace
