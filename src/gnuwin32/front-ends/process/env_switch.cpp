/*
 * Trims blanks off a switch variable's value, then compares it with the words that mean off.
 */
#include "env_switch.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ascii_case.h"

namespace {

constexpr std::array<std::string_view, 5> kOffValues = {"", "0", "false", "no", "off"};

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  // For "   ", min turns npos into the size 3, emptying text; below, npos + 1 wraps to 0, so
  // nothing more goes.
  text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
  text.remove_suffix(text.size() - (text.find_last_not_of(blanks) + 1));
  return text;
}

}  // namespace

bool switch_is_on(const char *value) {
  if (!value)
    return false;
  std::string_view text = trimmed(value);
  return std::none_of(kOffValues.begin(), kOffValues.end(),
                      [&](std::string_view off) { return equals_ignoring_case(text, off); });
}
