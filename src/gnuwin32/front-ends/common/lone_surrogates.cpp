#include "lone_surrogates.h"

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

/// True when the unit at i is half of a surrogate pair that is not complete.
bool isLoneAt(std::u16string_view s, std::size_t i) {
  if (isHigh(s[i]))
    return i + 1 >= s.size() || !isLow(s[i + 1]);
  if (isLow(s[i]))
    return i == 0 || !isHigh(s[i - 1]);
  return false;
}

}  // namespace

std::optional<int> lone_surrogate_argument(std::u16string_view line) {
  std::size_t i = 0;
  // The program name ends at the next quote when it starts with one, else at
  // the first blank; backslashes mean nothing in it.
  if (i < line.size() && line[i] == u'"') {
    for (i++; i < line.size() && line[i] != u'"'; i++)
      if (isLoneAt(line, i))
        return 0;
    if (i < line.size())
      i++;
  }
  for (; i < line.size() && !isBlank(line[i]); i++)
    if (isLoneAt(line, i))
      return 0;
  int position = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i]))
      i++;
    if (i >= line.size())
      return std::nullopt;
    position++;
    bool quoted = false;
    for (; i < line.size() && (quoted || !isBlank(line[i])); i++) {
      if (line[i] == u'\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == u'\\')
          i++, n++;
        if (i < line.size() && line[i] == u'"' && n % 2 == 1)
          continue;  // an escaped quote: a character of the argument
        i--;
        continue;
      }
      if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"')
          i++;  // "" inside quotes: one quote character
        else
          quoted = !quoted;
        continue;
      }
      if (isLoneAt(line, i))
        return position;
    }
  }
}
