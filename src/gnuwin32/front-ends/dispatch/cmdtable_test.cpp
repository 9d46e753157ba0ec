// The command table and its fallback, as data.
#include "cmdtable.h"

#include <gtest/gtest.h>

namespace {

// The home keeps its backslash while the template's own slashes stay as they are, so the expected
// paths mix both. The opening double quote of each line has no partner in the text returned here.
TEST(CommandTable, TemplatesFilledWithHomeAndArchitecture) {
  CommandStart remove = command_start("REMOVE", "D:\\Vek");
  EXPECT_EQ(remove.text,
            "\"\"D:\\Vek/bin/x64/Vekterm.exe\" -f \"D:\\Vek/share/Vek/REMOVE.Vek\" "
            "VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --args");
  EXPECT_EQ(remove.separator, " ");
  EXPECT_EQ(remove.search, ProgramSearch::Installed);

  CommandStart texify = command_start("texify", "D:\\Vek");
  EXPECT_EQ(texify.text,
            "\"texify.exe -I \"D:\\Vek/share/texmf/tex/latex\" -I "
            "\"D:\\Vek/share/texmf/bibtex/bst\"");
  EXPECT_EQ(texify.search, ProgramSearch::PathOnly);
  EXPECT_EQ(command_start("config", "D:\\Vek").text, "\"sh \"D:\\Vek/bin/config.sh\"");
  EXPECT_EQ(command_start("open", "D:\\Vek").text, "\"\"D:\\Vek/bin/x64/open.exe\"");
  EXPECT_EQ(command_start("open", "D:\\Vek").search, ProgramSearch::Installed);
}

// The home "H" contains no "%s", so one found in the text can only be a place that was left
// unfilled.
TEST(CommandTable, EveryRowFillsAllItsPlaces) {
  for (const auto &row : kCommandTable) {
    EXPECT_EQ(command_start(row.word, "H").text.find("%s"), std::string::npos) << row.word;
  }
}

TEST(CommandTable, FallbackBySuffix) {
  constexpr ProgramSearch kWord = ProgramSearch::CommandWord;
  constexpr ProgramSearch kPath = ProgramSearch::PathOnly;
  struct Case {
    const char *word, *text;
    ProgramSearch search;
  };
  // The suffix needs its dot and its exact case: "sh" and "tool.SH" are plain words, while ".sh"
  // alone does match. For "a.sh.pl" only the ending counts, so perl is chosen.
  const Case cases[] = {
      {"make", "\"make", kWord},
      {"tool.sh", "\"sh tool.sh", kPath},
      {"x.pl", "\"perl x.pl", kPath},
      {"tool.SH", "\"tool.SH", kWord},
      {"sh", "\"sh", kWord},
      {"pl", "\"pl", kWord},
      {".sh", "\"sh .sh", kPath},
      {"install", "\"install", kWord},
      {"BATCH2", "\"BATCH2", kWord},
      {"VEKHOME", "\"VEKHOME", kWord},
      {"a.sh.pl", "\"perl a.sh.pl", kPath},
  };
  for (const auto &c : cases) {
    CommandStart start = command_start(c.word, "D:\\Vek");
    EXPECT_EQ(start.text, c.text) << c.word;
    EXPECT_EQ(start.separator, " ") << c.word;
    EXPECT_EQ(start.search, c.search) << c.word;
  }
  // Null means that the word has no row. "install" differs from INSTALL in case only, and BATCH is
  // not a command of this table.
  EXPECT_EQ(find_command("install"), nullptr);
  EXPECT_EQ(find_command("BATCH"), nullptr);
}

}  // namespace
