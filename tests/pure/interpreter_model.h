// How the command interpreter (cmd.exe, command extensions on, delayed
// expansion off) reads a line given to "cmd /c" that starts a batch file,
// written from its documented rules apart from the product's escaping, so
// that tests and fuzzers can check the one against the other.
#ifndef VEK_TESTS_PURE_INTERPRETER_MODEL_H
#define VEK_TESTS_PURE_INTERPRETER_MODEL_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The line after the interpreter's % expansion of a command line (not a
/// batch file's): a % whose name up to the next % is empty stays and the scan
/// goes on at that next %; %cd:~,% is an empty substring. std::nullopt if
/// the line names any other variable, which the environment could define.
std::optional<std::string> interpreter_expand_percents(const std::string &line);

/// True when every character that the interpreter acts on (& | < > ^ ( ))
/// stands inside double quotes (each double quote opens or closes) and the
/// quotes are closed at the end.
bool interpreter_nothing_live(const std::string &line);

/// A batch file's parameters %1, %2, ...: the tokens of its argument text,
/// split at blanks, tabs, commas, semicolons and equal signs outside quotes,
/// quotes kept.
std::vector<std::string> batch_parameters(const std::string &text);

/// The line as the interpreter runs it after "cmd /c": when it starts with a
/// double quote, that quote and the last double quote of the line are
/// removed, unless the line holds just one pair of quotes around text with
/// blanks and without the interpreter's special characters, which it keeps as
/// it is.
std::string interpreter_strip_outer_quotes(std::string_view line);

#endif
