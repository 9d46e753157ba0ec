/*
 * Runs lone_surrogate_argument over a table of whole command lines and compares the position it
 * returns, so both the pairing of surrogates and the counting of arguments must be right.
 */
#include "lone_surrogates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoneSurrogate, PositionOfTheArgumentThatHoldsIt) {
  const std::u16string high(1, char16_t(0xD800));
  const std::u16string low(1, char16_t(0xDC00));
  struct Case {
    std::u16string line;
    std::optional<int> position;
  };
  // In the line with a\\"b c", the two backslashes give one and the quote opens, so the blank
  // separates nothing and low falls in argument 2.
  const Case cases[] = {
      {u"Vek.exe a b", std::nullopt},
      {u"Vek.exe a " + high + low + u" c", std::nullopt},  // a valid pair
      {u"Vek.exe a " + high, 2},
      {u"Vek.exe a " + low + u"x", 2},
      {u"Vek.exe " + low + high, 1},  // the wrong order
      {u"\"C:\\V k\\Vek.exe\" x \"y " + high + u"\"", 2},
      {u"\"C:\\V" + high + u"\\Vek.exe\" x", 0},
      {u"Vek.exe \"a b\" c\t" + high, 3},
      {u"Vek.exe \"a \\\" b\" " + low, 2},        // an escaped quote inside
      {u"Vek.exe \"a \"\" b " + low + u"\"", 1},  // "" inside quotes
      {u"Vek.exe a\\\\\"b c\" " + low, 2},
      {u"Vek.exe   ", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lone_surrogate_argument(c.line), c.position)
        << std::string(c.line.begin(), c.line.end());
}

}  // namespace
