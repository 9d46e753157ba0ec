// The stand-in engine's tiny language, one statement per line or expression:
//   show TEXT       writes TEXT and a line end
//   env NAME        writes the value of environment variable NAME, or <unset>
//   args            writes each script argument on a line of its own
//   quit [N]        ends the run with status N (default 0)
//   PKG:::.NAME()   (also PKG:::..NAME()) reports the entry called and the
//                   script arguments: "called PKG:::.NAME [a] [b]"; when the
//                   arguments ask for help, an entry of the command table
//                   writes its usage instead (entries.h)
//   usage TEXT      when the script arguments ask for help, writes TEXT and
//                   ends the run with status 0; else does nothing
//   wait N          waits N seconds (Ctrl-C at the console, Esc in the window, cuts
//                   it short)
//   help            writes these statements, one a line
// Blank lines and lines starting with # do nothing. What users of other
// shells type to leave (exit, q(), ...) is answered with how quit ends the
// run; an unknown statement's error points to help.
#ifndef VEK_STANDIN_STATEMENTS_H
#define VEK_STANDIN_STATEMENTS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StatementResult {
  std::string out;                       ///< for standard output
  std::string error;                     ///< for standard error; non-empty: the statement failed
  std::optional<int> quit;               ///< the run ends with this status
  std::optional<unsigned> wait_seconds;  ///< the caller waits this long after the output
};

/// The greeting of an interactive session, at a console or in the window: this
/// engine is not the real one.
std::string_view session_banner();

/// Runs one statement against the script arguments.
StatementResult run_statement(std::string_view statement,
                              const std::vector<std::string> &script_args);

#endif
