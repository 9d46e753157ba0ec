// The escaping of a value in one line of a record or trace file: a backslash,
// line feed, carriage return and tab are written as \\, \n, \r and \t. The
// recording program and the stand-ins' trace write it; the harness reads it.
#ifndef VEK_TESTS_PURE_LINE_ESCAPE_H
#define VEK_TESTS_PURE_LINE_ESCAPE_H

#include <string>
#include <string_view>

/// text with \, line feed, carriage return and tab escaped.
inline std::string escape_line_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    // clang-format off
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
    // clang-format on
  }
  return out;
}

/// The text that escape_line_value escaped; a backslash at the very end, or
/// before any other character, stands for that character.
inline std::string unescape_line_value(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

#endif
