// The stand-in engine's command-line options: what the front-ends and the
// command table pass.
#ifndef VEK_STANDIN_OPTIONS_H
#define VEK_STANDIN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

struct EngineOptions {
  bool echo = true;
  bool restore = false;  ///< restore the saved workspace (--restore)
  bool restore_history = true;
  std::optional<bool> save;  ///< --save / --no-save; unset: ask
  bool site_file = true;
  bool init_file = true;
  bool environ_files = true;
  bool forced_interactive = false;  ///< --interactive or --ess
  bool help = false;
  bool version = false;
  std::optional<std::string> file;       ///< -f FILE, --file=FILE
  std::vector<std::string> expressions;  ///< -e EXPR, in order
  std::vector<std::string> script_args;  ///< everything after --args
  std::vector<std::string> assignments;  ///< NAME=VALUE words
  std::vector<std::string> warnings;     ///< texts for standard error
};

/// Reads argv[1] to argv[argc - 1]. Never fails: what it does not understand
/// becomes a warning.
EngineOptions parse_engine_options(int argc, char **argv);

/// Vek_Interactive after the options: forced by --interactive or --ess, else
/// cleared by a file or an expression, else as it was.
int interactive_after(const EngineOptions &options, int before);

#endif
