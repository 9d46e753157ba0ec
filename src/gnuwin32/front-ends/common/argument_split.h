// Splitting a command line's text into arguments as a program's C runtime
// does, so that text meant for a program can be handed on in another form,
// and a line's UTF-16 text can be checked argument by argument. The one
// splitter of the programs; the tests' own account of the rules
// (tests/pure/argv_rules) is written apart from it on purpose.
#ifndef VEK_FRONT_ENDS_ARGUMENT_SPLIT_H
#define VEK_FRONT_ENDS_ARGUMENT_SPLIT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace argument_split {

template <class Char>
constexpr bool is_blank(Char c) {
  return c == Char(' ') || c == Char('\t');
}

/// The index of the first character at or after i that is not a blank or tab.
template <class Char>
std::size_t skip_blanks(std::basic_string_view<Char> text, std::size_t i) {
  while (i < text.size() && is_blank(text[i]))
    i++;
  return i;
}

/// Where the program name at the start of line ends: at the next quote when it
/// starts with one (backslashes mean nothing in it), then at the first blank.
template <class Char>
std::size_t program_name_end(std::basic_string_view<Char> line) {
  std::size_t i = 0;
  if (i < line.size() && line[i] == Char('"')) {
    for (i++; i < line.size() && line[i] != Char('"'); i++) {
    }
    if (i < line.size())
      i++;
  }
  while (i < line.size() && !is_blank(line[i]))
    i++;
  return i;
}

/// Reads the argument that starts at text[i] (not a blank) by the C runtime's
/// rules since 2008: blanks and tabs separate outside quotes; 2n backslashes
/// before a quote give n and the quote opens or closes, 2n+1 give n and a
/// literal quote; "" inside quotes is one literal quote; other backslashes
/// stand for themselves. Calls append(c, count) for each run of the
/// argument's characters; returns the index just after the argument.
template <class Char, class Append>
std::size_t scan_argument(std::basic_string_view<Char> text, std::size_t i, Append &&append) {
  bool quoted = false;
  while (i < text.size() && (quoted || !is_blank(text[i]))) {
    Char c = text[i];
    if (c == Char('\\')) {
      std::size_t n = 0;
      while (i < text.size() && text[i] == Char('\\'))
        i++, n++;
      if (i < text.size() && text[i] == Char('"')) {
        append(Char('\\'), n / 2);
        if (n % 2 == 1) {
          append(Char('"'), 1);
          i++;
        }
      } else {
        append(Char('\\'), n);
      }
      continue;
    }
    if (c == Char('"')) {
      if (quoted && i + 1 < text.size() && text[i + 1] == Char('"')) {
        append(Char('"'), 1);
        i += 2;
        continue;
      }
      quoted = !quoted;
      i++;
      continue;
    }
    append(c, 1);
    i++;
  }
  return i;
}

}  // namespace argument_split

/// The arguments of text (a line after its program name), by the rules of
/// argument_split::scan_argument.
std::vector<std::string> split_command_text(std::string_view text);

#endif
