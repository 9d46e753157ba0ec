// The command table and the usage list made from it, as data.
#include "cmdtable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CommandTable, FixedTextsTakeTheHomeInEachPlace) {
  EXPECT_EQ(filled_fixed_text(*find_command("REMOVE"), "D:\\Vek"),
            " -f \"D:\\Vek/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL --no-restore "
            "--no-echo --args");
  EXPECT_EQ(filled_fixed_text(*find_command("texify"), "D:\\V k"),
            " -I \"D:\\V k/share/texmf/tex/latex\" -I \"D:\\V k/share/texmf/bibtex/bst\"");
  EXPECT_EQ(filled_fixed_text(*find_command("config"), "H"), " \"H/bin/config.sh\"");
  EXPECT_EQ(filled_fixed_text(*find_command("open"), "H"), "");
  for (const auto &row : kCommandTable)
    EXPECT_EQ(filled_fixed_text(row, "H").find("%s"), std::string::npos) << row.word;
}

TEST(CommandTable, WordsAreExactAndBatchIsTheDispatchersOwn) {
  EXPECT_EQ(find_command("INSTALL")->separator, kNextArg);
  EXPECT_EQ(find_command("install"), nullptr);
  EXPECT_EQ(find_command("BATCH"), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
  std::vector<std::string_view> words = command_words();
  EXPECT_EQ(words.size(), kCommandTable.size() + 1);
  EXPECT_NE(std::find(words.begin(), words.end(), "BATCH"), words.end());
  std::sort(words.begin(), words.end());
  EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end()) << "a word twice";
}

// The list as the dispatcher has always printed it, byte for byte.
TEST(CommandTable, TheUsageListIsMadeFromTheRows) {
  EXPECT_EQ(command_list_text(),
            "where 'command' is one of:\n"
            "  INSTALL  Install add-on packages\n"
            "  REMOVE   Remove add-on packages\n"
            "  SHLIB    Make a DLL for use with dynload\n"
            "  BATCH    Run Vek in batch mode\n"
            "  build    Build add-on packages\n"
            "  check    Check add-on packages\n"
            "  Vekprof    Post process Vek profiling files\n"
            "  Vekdconv   Convert Vekd format to various other formats\n"
            "  Vekdiff    difference Vek output files\n"
            "  Vekd2pdf   Convert Vekd format to PDF\n"
            "  Vekd2txt   Convert Vekd format to pretty text\n"
            "  Xantangle   Extract Xan/Vek code from vignette\n"
            "  Xanweave    Process vignette documentation\n"
            "  config   Obtain configuration information about Vek\n"
            "  open     Open a file via Windows file associations\n"
            "  texify   Process a latex file\n");
}

}  // namespace
