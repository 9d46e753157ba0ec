// The command table and its fallback, as data.
#include "cmdtable.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandTable, TemplatesFilledWithHomeAndArchitecture) {
  CommandStart remove = command_start("REMOVE", "D:\\Vek");
  EXPECT_EQ(remove.text,
            "\"\"D:\\Vek/bin/x64/Vekterm.exe\" -f \"D:\\Vek/share/Vek/REMOVE.Vek\" "
            "VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --args");
  EXPECT_EQ(remove.separator, " ");
  EXPECT_EQ(remove.kind, ProgramKind::Installed);

  CommandStart texify = command_start("texify", "D:\\Vek");
  EXPECT_EQ(texify.text,
            "\"texify.exe -I \"D:\\Vek/share/texmf/tex/latex\" -I "
            "\"D:\\Vek/share/texmf/bibtex/bst\"");
  EXPECT_EQ(texify.kind, ProgramKind::Named);
  EXPECT_EQ(command_start("config", "D:\\Vek").text, "\"sh \"D:\\Vek/bin/config.sh\"");
  EXPECT_EQ(command_start("open", "D:\\Vek").text, "\"\"D:\\Vek/bin/x64/open.exe\"");
  EXPECT_EQ(command_start("open", "D:\\Vek").kind, ProgramKind::Installed);
}

TEST(CommandTable, EveryRowFillsAllItsPlaces) {
  for (const auto &row : kCommandTable) {
    std::size_t places = 0;
    for (auto at = row.format.find("%s"); at != std::string_view::npos;
         at = row.format.find("%s", at + 2))
      places++;
    EXPECT_EQ(places, row.argCount) << row.word;
    EXPECT_EQ(command_start(row.word, "H").text.find("%s"), std::string::npos) << row.word;
  }
}

TEST(CommandTable, FallbackBySuffix) {
  struct Case {
    const char *word, *text;
  };
  const Case cases[] = {
      {"make", "\"make"},           {"tool.sh", "\"sh tool.sh"},  {"x.pl", "\"perl x.pl"},
      {"tool.SH", "\"tool.SH"},     {"sh", "\"sh"},               {"pl", "\"pl"},
      {".sh", "\"sh .sh"},          {"install", "\"install"},     {"BATCH2", "\"BATCH2"},
      {"VEKHOME", "\"VEKHOME"},     {"a.sh.pl", "\"perl a.sh.pl"},
  };
  for (const auto &c : cases) {
    CommandStart start = command_start(c.word, "D:\\Vek");
    EXPECT_EQ(start.text, c.text) << c.word;
    EXPECT_EQ(start.separator, " ") << c.word;
    EXPECT_EQ(start.kind, ProgramKind::Named) << c.word;
  }
  EXPECT_EQ(find_command("install"), nullptr);
  EXPECT_EQ(find_command("BATCH"), nullptr);
}

}  // namespace
