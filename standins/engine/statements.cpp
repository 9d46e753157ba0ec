/*
 * Interprets one statement at a time and returns its effects as data: text to write, an error, a
 * status to quit with or seconds to wait, which the caller carries out. run_statement trims the
 * text, splits off the first word and picks a branch; what no branch takes goes to entryOrUnknown,
 * which accepts package calls and rejects the rest. No state is kept between statements, and apart
 * from the process environment read by env, a result depends only on the statement and the script
 * arguments.
 */
#include "statements.h"

#include <array>
#include <cstdlib>

#include "entries.h"

namespace {

// A row of the help list only. run_statement does not consult it, so a new statement needs both a
// row and a branch there.
struct Statement {
  std::string_view syntax;
  std::string_view what;
};

// What "help" lists, in this order.
constexpr auto kStatements = std::to_array<Statement>({
    {"show TEXT", "write TEXT"},
    {"env NAME", "write the value of the environment variable NAME, or <unset>"},
    {"args", "write each script argument (after --args) on a line of its own"},
    {"quit [N]", "end the run with status N (default 0)"},
    {"wait N", "wait N seconds; Ctrl-C at the console, Esc in the window, cuts it short"},
    {"PKG:::.NAME()", "report a call of a package entry with the script arguments"},
    {"usage TEXT", "write TEXT and end with status 0 when the script arguments hold --help"},
    {"help", "write this list"},
    {"# ...", "a comment; blank lines do nothing too"},
});

std::string statementList() {
  std::string out = "Statements of the stand-in engine:\n";
  for (const auto &statement : kStatements) {
    std::string syntax(statement.syntax);
    // Pads the syntax to 16 characters so that the descriptions line up; a longer syntax would be
    // cut off.
    syntax.resize(16, ' ');
    out += "  " + syntax + std::string(statement.what) + "\n";
  }
  return out;
}

// Returns a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

/// The word and what follows it after one blank.
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
  // Only a space splits, and only the first one: "show  a" with two spaces yields "show" and " a",
  // so show keeps the extra space.
  auto blank = s.find(' ');
  if (blank == std::string_view::npos)
    return {s, {}};
  return {s.substr(0, blank), s.substr(blank + 1)};
}

// Serves both quit and wait: empty text means 0, so a bare "wait" waits 0 seconds. Otherwise the
// number must reach the end of the text; "3x" stops at the x and gives nullopt.
std::optional<int> parseStatus(std::string_view text) {
  if (text.empty())
    return 0;
  std::string digits(text);
  char *end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  if (*end != '\0')
    return std::nullopt;
  return int(value);
}

/// PKG:::.NAME() or PKG:::..NAME(), as the command table's templates write.
bool isEntryCall(std::string_view s) {
  auto colons = s.find(":::");
  if (colons == 0 || colons == std::string_view::npos || !s.ends_with("()"))
    return false;
  // The 5 is the length of ":::" and "()" together. In "utils:::.Xanweave()", 19 characters with
  // colons at 5, this takes 9 characters: ".Xanweave".
  std::string_view name = s.substr(colons + 3, s.size() - colons - 5);
  if (name.starts_with(".."))
    name.remove_prefix(2);
  else if (name.starts_with("."))
    name.remove_prefix(1);
  else
    return false;
  auto word = [](std::string_view w) {
    return !w.empty() && w.find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "0123456789._") == std::string_view::npos;
  };
  return word(s.substr(0, colons)) && word(name);
}

/// What users of other shells and languages type to leave: exit, exit N,
/// exit(), q, q(), quit().
bool isLeaveWord(std::string_view word, std::string_view s) {
  // exit counts by its first word, so "exit 3" gets the hint too; the others must be the whole
  // statement, so "q 1" ends up as an unknown statement.
  return word == "exit" || s == "exit()" || s == "q" || s == "q()" || s == "quit()";
}

StatementResult envStatement(std::string_view rest) {
  StatementResult r;
  std::string name(trimmed(rest));
  if (name.empty()) {
    r.error = "Error: env needs the name of an environment variable: env NAME\n";
  } else {
    // getenv returns null for an unset variable, from which no std::string may be built.
    const char *value = std::getenv(name.c_str());
    r.out = std::string(value ? value : "<unset>") + "\n";
  }
  return r;
}

StatementResult waitStatement(std::string_view rest) {
  StatementResult r;
  auto seconds = parseStatus(trimmed(rest));
  // Negative numbers are refused before the cast to unsigned, which would turn -1 into a wait of
  // 4294967295 seconds.
  if (!seconds || *seconds < 0)
    r.error = "Error: invalid number of seconds '" + std::string(rest) + "'\n";
  else
    r.wait_seconds = unsigned(*seconds);
  return r;
}

StatementResult quitStatement(std::string_view rest) {
  StatementResult r;
  // Text that is no number leaves quit unset, so the result carries only the error. Unlike wait,
  // quit accepts a negative number.
  r.quit = parseStatus(trimmed(rest));
  if (!r.quit)
    r.error = "Error: invalid status '" + std::string(rest) + "'\n";
  return r;
}

/// A call of a package entry (its usage when the script arguments ask for
/// help and the entry has one), else an unknown statement.
StatementResult entryOrUnknown(std::string_view s, const std::vector<std::string> &scriptArgs) {
  StatementResult r;
  if (!isEntryCall(s)) {
    r.error = "Error: unknown statement: " + std::string(s) + " (help lists the statements)\n";
    return r;
  }
  std::string_view entry = s.substr(0, s.size() - 2);
  // Both conditions must hold: an entry missing from the table is reported as a plain call even
  // with --help. No quit status is set, so this usage text does not end the run, unlike the usage
  // statement.
  if (auto usage = entry_usage(entry); usage && asks_for_help(scriptArgs)) {
    r.out = *usage;
    return r;
  }
  r.out = "called " + std::string(entry);
  for (const auto &arg : scriptArgs)
    r.out += " [" + arg + "]";
  r.out += "\n";
  return r;
}

}  // namespace

std::string_view session_banner() {
  return "This is the stand-in engine of this repository. Type help for its statements.\n";
}

StatementResult run_statement(std::string_view statement,
                              const std::vector<std::string> &script_args) {
  StatementResult r;
  // Trimming comes before the test for '#', so an indented comment is still a comment and a line
  // of blanks counts as empty.
  std::string_view s = trimmed(statement);
  if (s.empty() || s.front() == '#')
    return r;
  auto [word, rest] = splitWord(s);
  if (word == "show") {
    r.out = std::string(rest) + "\n";
  } else if (word == "env") {
    return envStatement(rest);
  } else if (isLeaveWord(word, s)) {
    r.error = "Error: '" + std::string(s) + "' is not a statement here: quit ends the run " +
              "(quit N ends it with status N)\n";
  } else if (s == "args") {
    // Reached only when args is the whole statement; "args x" falls through to entryOrUnknown and
    // becomes an error.
    for (const auto &arg : script_args)
      r.out += arg + "\n";
  } else if (s == "help") {
    r.out = statementList();
  } else if (word == "usage") {
    // Without a request for help the result stays empty and the run goes on with the next
    // statement.
    if (asks_for_help(script_args)) {
      r.out = std::string(rest) + "\n";
      r.quit = 0;
    }
  } else if (word == "wait") {
    return waitStatement(rest);
  } else if (word == "quit") {
    return quitStatement(rest);
  } else {
    return entryOrUnknown(s, script_args);
  }
  return r;
}
