// The script runner's pure part: from its command line to the argument vector
// that it hands to the terminal front-end's AppMain.
#ifndef VEK_UNIX_SCRIPT_ARGS_H
#define VEK_UNIX_SCRIPT_ARGS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// Longest script file name accepted.
inline constexpr std::size_t kMaxScriptFileName = 5000;

/// When the first argument begins with "--" and holds two or more words
/// (runs of characters other than blank and tab), it is replaced by its words;
/// otherwise the arguments are returned as they are. args excludes the
/// program path.
std::vector<std::string> split_joined_first(std::vector<std::string> args);

enum class ScriptAction { Run, Help, Version };

struct ScriptPlan {
  ScriptAction action = ScriptAction::Run;
  /// The entries after the fixed ones ("--no-echo", "--no-restore").
  std::vector<std::string> engine_args;
  bool verbose = false;
  bool default_packages_given = false;
  /// Non-empty: the run stops with this message (status 1).
  std::string error;
};

/// Called for each "--default-packages=LIST" option when it is read, with the
/// list and whether "--verbose" was seen before it.
using DefaultPackagesSetter = std::function<void(const std::string &list, bool verbose)>;

/// Reads the (split) arguments: "--help" or "--version" as the only argument,
/// the leading options ("-e EXPR", "--verbose", "--default-packages=LIST",
/// other "--" options passed on), the file (as "--file=NAME") unless an
/// expression was given, then "--args" and the script's arguments.
ScriptPlan plan_script(const std::vector<std::string> &args,
                       const DefaultPackagesSetter &set_default_packages);

#endif
