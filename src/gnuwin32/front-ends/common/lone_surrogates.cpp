#include "lone_surrogates.h"

#include "argument_split.h"

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

/// True when the unit at i is half of a surrogate pair that is not complete.
bool isLoneAt(std::u16string_view s, std::size_t i) {
  if (isHigh(s[i]))
    return i + 1 >= s.size() || !isLow(s[i + 1]);
  if (isLow(s[i]))
    return i == 0 || !isHigh(s[i - 1]);
  return false;
}

/// True when a unit of line[begin, end) is a lone surrogate. The quotes and
/// backslashes of the splitting rules are no surrogates, so the span of an
/// argument's text stands for its characters.
bool holdsLone(std::u16string_view line, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; i++)
    if (isLoneAt(line, i))
      return true;
  return false;
}

}  // namespace

std::optional<int> lone_surrogate_argument(std::u16string_view line) {
  std::size_t end = argument_split::program_name_end(line);
  if (holdsLone(line, 0, end))
    return 0;
  int position = 0;
  for (std::size_t i = argument_split::skip_blanks(line, end); i < line.size();
       i = argument_split::skip_blanks(line, end)) {
    position++;
    end = argument_split::scan_argument(line, i, [](char16_t, std::size_t) {});
    if (holdsLone(line, i, end))
      return position;
  }
  return std::nullopt;
}
