// A child process as a value: the program, its fixed arguments, the arguments
// passed on with their separator, and the bound its line is held to; and the
// one renderer that turns it into the text of its command line.
#ifndef VEK_FRONT_ENDS_CHILD_H
#define VEK_FRONT_ENDS_CHILD_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How the program of a child is found.
enum class ProgramSearch {
  Installed,    ///< a program of the installation, named by its full path
  PathOnly,     ///< a tool the system itself names (winpty, sh, perl, texify): PATH only
  CommandWord,  ///< a program the user named: the interpreter's order, current directory first
                ///< when the system allows it
};

/// Which limit the finished line is checked against.
enum class LineBound {
  EachArgumentWithin9900,  ///< each passed argument: the line up to it at most 9,900 characters
  WholeLineWithin9999,     ///< the whole line, closing quote included, at most 9,999 characters
  StartWithin9999,         ///< the program and fixed text at most 9,999 characters
  Unbounded,               ///< only memory limits it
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
  LineBound bound = LineBound::EachArgumentWithin9900;
  /// Written for the command interpreter: one more double quote in front and,
  /// after passed arguments, one at the end, which the interpreter takes away.
  bool interpreterForm = true;
  /// The closing outer quote is written also when no argument is passed.
  bool closeWithoutArgs = false;
};

struct ChildLine {
  /// The whole line as the command interpreter receives it: in its form when
  /// the child asks for it.
  std::string forInterpreter;
  /// The line a program started directly receives: forInterpreter without the
  /// extra first quote and the closing quote of the interpreter's form.
  std::string forProgram;
};

/// The child's line. Nullopt when the child's bound does not hold.
std::optional<ChildLine> render_child(const Child &child);

/// arg in the quoted form of passed-on arguments (quoted_arg_cat's).
std::string quoted_argument(const std::string &arg);

/// The arguments argv[first] to argv[argc - 1] as passed-on arguments.
std::vector<std::string> argument_list(int first, int argc, char **argv);

#endif
