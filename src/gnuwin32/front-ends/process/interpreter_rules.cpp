/*
 * Takes the program word off a command line and sorts words into built-ins, interpreter syntax and
 * directly startable files. The checks are plain text comparisons that never look at the disk.
 * They share one constant table of built-in names and keep no state, so they can be called in any
 * order.
 */
#include "interpreter_rules.h"

#include <algorithm>
#include <array>

#include "ascii_case.h"

namespace {

constexpr std::array<std::string_view, 43> kBuiltins = {
    "assoc", "break", "call",  "cd",       "chdir",  "cls",    "color", "copy",     "date",
    "del",   "dir",   "echo",  "endlocal", "erase",  "exit",   "for",   "ftype",    "goto",
    "if",    "md",    "mkdir", "mklink",   "move",   "path",   "pause", "popd",     "prompt",
    "pushd", "rd",    "rem",   "ren",      "rename", "rmdir",  "set",   "setlocal", "shift",
    "start", "time",  "title", "type",     "ver",    "verify", "vol"};

}  // namespace

ProgramWord program_word(std::string_view line) {
  if (!line.empty() && line.front() == '"') {
    auto close = line.find('"', 1);
    auto end = close == std::string_view::npos ? line.size() : close;
    return {std::string(line.substr(1, end - 1)), true};
  }
  // With no blank or tab, end is npos and substr takes the whole line; an empty line gives an
  // empty name.
  auto end = line.find_first_of(" \t");
  return {std::string(line.substr(0, end)), false};
}

bool is_interpreter_builtin(std::string_view name) {
  return std::any_of(kBuiltins.begin(), kBuiltins.end(),
                     [name](std::string_view b) { return equals_ignoring_case(name, b); });
}

bool holds_interpreter_syntax(std::string_view word) {
  if (word.find_first_of("<>|&()^%") != std::string_view::npos || word.starts_with('@'))
    return true;
  // Where the interpreter ends a built-in's name without a blank.
  constexpr std::string_view kNameEnds = ".:/\\([]+=,;";
  return std::any_of(kBuiltins.begin(), kBuiltins.end(), [word, kNameEnds](std::string_view b) {
    // The size test must come first, as it keeps word[b.size()] inside the word. "echo." matches
    // with the dot at index 4; plain "echo" has nothing there and does not.
    return word.size() > b.size() && equals_ignoring_case(word.substr(0, b.size()), b) &&
           kNameEnds.find(word[b.size()]) != std::string_view::npos;
  });
}

bool is_directly_startable(std::string_view file) {
  return ends_with_ignoring_case(file, ".exe") || ends_with_ignoring_case(file, ".com");
}
