// Arguments that the command interpreter would have changed, split or run as
// commands of their own: each must reach a child unchanged.
#ifndef VEK_TESTS_PURE_HOSTILE_H
#define VEK_TESTS_PURE_HOSTILE_H

#include <string>
#include <vector>

inline const std::vector<std::string> &hostile_arguments() {
  static const std::vector<std::string> args = {
      "a\"b & echo INJECTED",  // an escaped quote turns & live for cmd.exe
      "\" | echo piped",
      "x\" > injected.txt",
      "\"<in ^ (a) \"",
      "%PATH%",  // expanded by cmd.exe even inside quotes
      "%VEK_RECORD%",
      "!x!",
      "trailing\\",
      "two trailing\\\\",
      "\\\"",
      "a\\\\\"b",
      "C:\\dir\\",
      "tab\there",
      "",
      " ",
      "J\xc3\xbcrgen \xe6\x97\xa5\xe6\x9c\xac",
      "^&^|",
  };
  return args;
}

#endif
