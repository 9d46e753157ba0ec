// A child process as a value: the program, its fixed arguments, the arguments
// passed on with their separator, and the bound its line is held to; and the
// one renderer that turns it into the text of its command line.
#ifndef VEK_FRONT_ENDS_CHILD_LINE_H
#define VEK_FRONT_ENDS_CHILD_LINE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.h"

/// How the program of a child is found.
enum class ProgramSearch {
  Installed,    ///< a program of the installation, named by its full path
  PathOnly,     ///< a tool the system itself names (winpty, sh, perl, texify): PATH only
  CommandWord,  ///< a program the user named: the interpreter's order, current directory first
                ///< when the system allows it
};

/// Which part of the line is held to which limit (the limits are below).
enum class LineBound {
  /// Each passed argument: the line up to its end at most
  /// kDispatcherArgumentLimit characters, what precedes the arguments at most
  /// kWholeLineLimit.
  EachArgumentLine,
  /// The whole line, closing quote included, at most kWholeLineLimit.
  WholeLine,
  /// Only the program and its fixed text, at most kWholeLineLimit.
  ProgramAndFixedText,
  /// Only memory limits the line.
  Unbounded,
};

// The limits of the launchers' lines, each checked before the text it
// bounds is appended (no buffer of these sizes exists).

/// 9,900: the dispatcher's limit for a line up to each passed argument's end,
/// and batch mode's for its extra options before each one is added.
inline constexpr std::size_t kDispatcherArgumentLimit = 9900;
/// 9,999: the limit of a whole line (the architecture dispatcher's, batch
/// mode's, the dispatcher's line before its passed arguments) and of
/// VEK_BATCH_OPTIONS with one added.
inline constexpr std::size_t kWholeLineLimit = 9999;
/// 8,191: the longest line the command interpreter runs (cmd.exe's own limit),
/// checked on the line handed to it; programs started directly keep 9,999.
inline constexpr std::size_t kInterpreterLineLimit = 8191;

struct Child {
  std::string program;  ///< full path (Installed) or the name to search for
  ProgramSearch search = ProgramSearch::Installed;
  bool quoteProgram = true;       ///< the program is written between double quotes
  std::string fixed;              ///< what follows the program, as written (blanks included)
  std::string separator = " ";    ///< written before each passed argument
  std::vector<std::string> args;  ///< passed on, each in quoted form
  LineBound bound = LineBound::EachArgumentLine;
  /// Written for the command interpreter: one more double quote in front and,
  /// after passed arguments, one at the end, which the interpreter takes away.
  bool interpreterForm = true;
  /// The closing outer quote is written also when no argument is passed.
  bool closeWithoutArgs = false;
};

struct ChildLine {
  /// The whole line in the command interpreter's form when the child asks for
  /// it (interpreterForm). No shipped code starts a child with it: children
  /// run directly or through the interpreter by its full path (child_route.h)
  /// get forProgram. It is kept because the launchers' bounds are defined on
  /// this line, so the tests and fuzzers check those bounds, and the lines the
  /// launchers have always built, on it.
  std::string forInterpreter;
  /// The line a program started directly receives: forInterpreter without the
  /// extra first quote and the closing quote of the interpreter's form.
  std::string forProgram;
};

/// The child's line; std::nullopt if the child's bound does not hold.
std::optional<ChildLine> render_child(const Child &child);

/// Writes "command line too long\n" to standard error and returns kLineTooLong:
/// the report of a line that render_child refused.
int report_line_too_long();

/// arg in the quoted form of passed-on arguments (quoted_arg_cat's).
std::string quoted_argument(const std::string &arg);

/// The arguments argv[first] to argv[argc - 1] as passed-on arguments.
std::vector<std::string> argument_list(int first, int argc, char **argv);

#endif
