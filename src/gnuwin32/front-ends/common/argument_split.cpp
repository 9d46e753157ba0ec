/*
 * Collects a text's arguments into strings: skip_blanks finds each start, and scan_argument
 * appends the unescaped runs and returns the index where the search resumes.
 */
#include "argument_split.h"

std::vector<std::string> split_command_text(std::string_view text) {
  std::vector<std::string> args;
  for (std::size_t i = argument_split::skip_blanks(text, 0); i < text.size();
       i = argument_split::skip_blanks(text, i)) {
    std::string arg;
    i = argument_split::scan_argument(text, i,
                                      [&](char c, std::size_t count) { arg.append(count, c); });
    args.push_back(std::move(arg));
  }
  return args;
}
