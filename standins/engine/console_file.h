// The stand-in engine's files: the console configuration (lines NAME = VALUE
// with the names historysize, historyfile and restorehistory, "#" starting a
// comment) and the history (one statement per line).
#ifndef VEK_STANDIN_CONSOLE_FILE_H
#define VEK_STANDIN_CONSOLE_FILE_H

#include <optional>
#include <string>

struct ConsoleConfig {
  std::string file;  ///< the file read; empty when there was none
  std::optional<int> history_size;
  std::optional<std::string> history_file;
  std::optional<int> restore_history;
};

/// Reads the file named by VEK_STANDIN_CONSOLECFG, else etc\Vekconsole of the
/// installation when it exists. Lines it does not understand are ignored.
ConsoleConfig read_console_config();

/// Number of lines in the history file; -1 when it cannot be read.
int count_history(const char *file);

#endif
