// The words suggested for a mistyped command word.
#include "command_suggest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string_view>;

TEST(CommandSuggest, DistanceCountsSwapsAsOneEditAndLeavesCaseOut) {
  struct Case {
    const char *a;
    const char *b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "check", 5},
      {"check", "", 5},
      {"check", "CHECK", 0},
      {"chek", "check", 1},       // one left out
      {"checkk", "check", 1},     // one too many
      {"chack", "check", 1},      // one replaced
      {"isntall", "INSTALL", 1},  // two neighbours swapped
      {"bacth", "BATCH", 1},
      {"ab", "ba", 1},
      {"ca", "abc", 3},  // no part edited twice: not 2 as unrestricted swaps give
      {"Vekd2pdf", "Vekd2txt", 3},
      {"kitten", "sitting", 3},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(word_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(word_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(CommandSuggest, TheNearestCommandWords) {
  struct Case {
    std::string word;
    Words words;
    bool caseOnly = false;
  };
  const Case cases[] = {
      {"INSTAL", {"INSTALL"}},
      {"isntall", {"INSTALL"}},
      {"instal", {"INSTALL"}},
      {"chek", {"check"}},
      {"bacth", {"BATCH"}},
      {"conifg", {"config"}},
      {"opne", {"open"}},
      {"Vekdif", {"Vekdiff"}},
      {"xantangel", {"Xantangle"}},
      {"install", {"INSTALL"}, true},
      {"Check", {"check"}, true},
      {"batch", {"BATCH"}, true},
      {"VEKD2TXT", {"Vekd2txt"}, true},
      // Equally near: all of them, in the order of the usage list.
      {"Vekd2pxx", {"Vekd2pdf", "Vekd2txt"}},
      // Nothing near enough: the limit grows with the word.
      {"make", {}},
      {"ls", {}},
      {"chk", {}},
      {"shell", {}},
      {"", {}},
      {std::string(5000, 'x'), {}},
      // A command itself suggests nothing.
      {"INSTALL", {}},
      {"BATCH", {}},
  };
  for (const auto &c : cases) {
    Suggestion s = nearest_commands(c.word);
    EXPECT_EQ(s.words, c.words) << c.word;
    EXPECT_EQ(s.caseOnly, c.caseOnly) << c.word;
  }
}

TEST(CommandSuggest, LimitGrowsWithTheWord) {
  const std::size_t limits[][2] = {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {8, 2}, {9, 3}};
  for (const auto &[n, limit] : limits)
    EXPECT_EQ(suggestion_limit(n), limit) << n;
  const std::string_view candidates[] = {"abcdefgh"};
  EXPECT_EQ(nearest_words("abcdefxx", candidates).words, Words{"abcdefgh"});
  EXPECT_EQ(nearest_words("abcdexxx", candidates).words, Words{});
}

}  // namespace
