// Comparing names without regard to case, as Windows compares file names and
// the command interpreter its words (ASCII letters only, whatever the locale).
#ifndef VEK_FRONT_ENDS_ASCII_CASE_H
#define VEK_FRONT_ENDS_ASCII_CASE_H

#include <algorithm>
#include <cctype>
#include <string_view>

inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

inline bool ends_with_ignoring_case(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         equals_ignoring_case(s.substr(s.size() - suffix.size()), suffix);
}

#endif
