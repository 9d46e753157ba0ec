// Arguments built from the characters that matter to quoting, and the line
// quoted_arg_cat builds, shared by the quoting tests that split lines by the
// rules and through a real child.
#ifndef VEK_TESTS_PURE_QUOTING_SAMPLES_H
#define VEK_TESTS_PURE_QUOTING_SAMPLES_H

#include <random>
#include <string>
#include <vector>

#include "quoted_arg.h"

/// before followed by arg in quoted form, as quoted_arg_cat appends it to a
/// line.
inline std::string quoted(const std::string &arg, const std::string &before = "") {
  std::string buf(before.size() + quoted_arg_len(arg.c_str()) + 1, '\0');
  buf.replace(0, before.size(), before);
  quoted_arg_cat(buf.data(), arg.c_str());
  return buf.c_str();
}

inline std::vector<std::string> quoting_samples() {
  const std::vector<std::string> pieces = {"\\", "\\\\",     "\"",           " ", "\t",
                                           "a",  "\xc3\xa9", "\xe6\x97\xa5", "&", "%PATH%"};
  std::mt19937 random(20261220);
  std::vector<std::string> args = {"", "\\", "\\\\\\", "\"", "\"\"", " ", "a\\", "a\\\\\"b"};
  for (int i = 0; i < 120; i++) {
    std::string arg;
    int n = random() % 7;
    for (int j = 0; j < n; j++)
      arg += pieces[random() % pieces.size()];
    args.push_back(arg);
  }
  return args;
}

#endif
