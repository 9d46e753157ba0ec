// "Use Vek CMD command --help for usage information for each command": the
// usage list names exactly the words of the command table (and BATCH), and
// each word answers --help, in installed trees with the real Vekterm and the
// stand-in engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cmdtable.h"
#include "command_test_tree.h"
#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

/// Where a command's help comes from.
enum class HelpFrom {
  Engine,   ///< the engine entry or script that the command runs: standard output
  Open,     ///< the file opener: standard error
  Outside,  ///< an outside program (texify, sh): its own; the test sees --help reach it
};

struct HelpCase {
  std::string_view word;
  HelpFrom from;
  std::string_view firstLine;  ///< for Outside: the program that the recorder plays
};

// One row per word of the command table.
constexpr auto kHelpCases = std::to_array<HelpCase>({
    {"INSTALL", HelpFrom::Engine, "Usage: Vek CMD INSTALL [options] pkgs"},
    {"REMOVE", HelpFrom::Engine, "Usage: Vek CMD REMOVE [options] pkgs"},
    {"build", HelpFrom::Engine, "Usage: Vek CMD build [options] pkgdirs"},
    {"check", HelpFrom::Engine, "Usage: Vek CMD check [options] pkgs"},
    {"Vekprof", HelpFrom::Engine, "Usage: Vek CMD Vekprof [options] [file]"},
    {"texify", HelpFrom::Outside, "texify.exe"},
    {"SHLIB", HelpFrom::Engine, "Usage: Vek CMD SHLIB [options] files"},
    {"Vekdiff", HelpFrom::Engine, "Usage: Vek CMD Vekdiff [options] FROM-FILE TO-FILE"},
    {"Vekdconv", HelpFrom::Engine, "Usage: Vek CMD Vekdconv [options] FILE"},
    {"Vekd2txt", HelpFrom::Engine, "Usage: Vek CMD Vekdconv [options] FILE"},
    {"Vekd2pdf", HelpFrom::Engine, "Usage: Vek CMD Vekd2pdf [options] files"},
    {"Xanweave", HelpFrom::Engine, "Usage: Vek CMD Xanweave [options] file"},
    {"Xantangle", HelpFrom::Engine, "Usage: Vek CMD Xantangle [options] file"},
    {"config", HelpFrom::Outside, "sh"},
    {"open", HelpFrom::Open, "Usage: Vekcmd open file [file ...]"},
});

constexpr std::string_view kListHead = "where 'command' is one of:\n";

using Words = std::vector<std::string>;

Words sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

/// The command words of the usage list that Vekcmd prints: the first word of
/// each line between the list's head and the blank line after it.
Words usageListWords() {
  RunResult r = run(tree_home(Home::Plain) + L"\\bin\\x64\\Vekcmd.exe", {});
  Words words;
  auto head = r.err.find(kListHead);
  if (head == std::string::npos)
    return words;
  std::string_view list = std::string_view(r.err).substr(head + kListHead.size());
  list = list.substr(0, list.find("\n\n"));
  while (!list.empty()) {
    std::string_view line = list.substr(0, list.find('\n'));
    list.remove_prefix(std::min(list.size(), line.size() + 1));
    auto first = line.find_first_not_of(' ');
    auto end = line.find(' ', first);
    words.emplace_back(line.substr(first, end - first));
  }
  return words;
}

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

TEST(CommandWords, TheUsageListNamesExactlyTheTableAndBatch) {
  Words table{"BATCH"};
  for (const auto &row : kCommandTable)
    table.emplace_back(row.word);
  Words listed = usageListWords();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(sorted(listed), sorted(table));
  Words unique = sorted(listed);
  EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end()) << "a word twice";
}

TEST(CommandWords, EveryWordOfTheTableHasAHelpCase) {
  Words table, cases;
  for (const auto &row : kCommandTable)
    table.emplace_back(row.word);
  for (const auto &c : kHelpCases)
    cases.emplace_back(c.word);
  EXPECT_EQ(sorted(cases), sorted(table));
}

TEST(CommandHelp, EachCommandOfTheEngineOrTheInstallationGivesItsUsage) {
  for (const auto &c : kHelpCases) {
    if (c.from == HelpFrom::Outside)
      continue;
    std::string word(c.word);
    for (const wchar_t *program : {L"Vek.exe", L"Vekcmd.exe"}) {
      std::vector<std::string> args{word, "--help"};
      if (std::wstring_view(program) == L"Vek.exe")
        args.insert(args.begin(), "CMD");
      RunResult r = run(tree_home(Home::NonAscii) + L"\\bin\\x64\\" + program, args);
      EXPECT_EQ(r.status, 0u) << word << " " << narrow(program) << r.err;
      const std::string &help = c.from == HelpFrom::Open ? r.err : r.out;
      EXPECT_EQ(firstLine(help), c.firstLine) << word << " " << narrow(program);
      EXPECT_EQ(r.out.find("called "), std::string::npos) << word << r.out;
    }
  }
}

// BATCH, the one word of the list without a row in the table, is the
// dispatcher's own; its help text is batch mode's (batch_test).
TEST(CommandHelp, BatchGivesItsUsage) {
  for (const wchar_t *program : {L"Vek.exe", L"Vekcmd.exe"}) {
    bool vek = std::wstring_view(program) == L"Vek.exe";
    std::vector<std::string> args{"BATCH", "--help"};
    if (vek)
      args.insert(args.begin(), "CMD");
    RunResult r = run(tree_home(Home::Plain) + L"\\bin\\x64\\" + program, args);
    EXPECT_EQ(r.status, 0u) << narrow(program);
    EXPECT_EQ(firstLine(r.err), std::string("Usage: ") + (vek ? "Vek CMD" : "Vekcmd") +
                                    " BATCH [options] infile [outfile]");
  }
}

TEST(CommandHelp, HelpAmongOtherArgumentsStillGivesTheUsage) {
  RunResult install = run(tree_home(Home::Plain) + L"\\bin\\x64\\Vek.exe",
                          {"CMD", "INSTALL", "--no-test-load", "--help", "my pkg.tar.gz"});
  EXPECT_EQ(install.status, 0u) << install.err;
  EXPECT_EQ(firstLine(install.out), "Usage: Vek CMD INSTALL [options] pkgs");
  RunResult shlib = run(tree_home(Home::Plain) + L"\\bin\\x64\\Vekcmd.exe", {"SHLIB", "a.c", "-h"});
  EXPECT_EQ(firstLine(shlib.out), "Usage: Vek CMD SHLIB [options] files");
  // Without a request for help the entry is called as before.
  RunResult plain = run(tree_home(Home::Plain) + L"\\bin\\x64\\Vekcmd.exe",
                        {"INSTALL", "--helper", "x--help"});
  EXPECT_EQ(plain.out, "called tools:::.install_packages [nextArg--helpernextArgx--help]\n");
}

TEST(CommandHelp, OutsideProgramsGetTheRequestForTheirOwnHelp) {
  for (const auto &c : kHelpCases) {
    if (c.from != HelpFrom::Outside)
      continue;
    CommandTree tree;
    RunResult r = tree.vekcmd({std::string(c.word), "--help"});
    EXPECT_EQ(r.status, 0u) << c.word << r.err;
    Record child = tree.only();
    ASSERT_FALSE(child.argv.empty()) << c.word;
    EXPECT_TRUE(child.argv.front().ends_with(c.firstLine)) << c.word << child.argv.front();
    EXPECT_EQ(child.argv.back(), "--help") << c.word;
  }
}

}  // namespace
