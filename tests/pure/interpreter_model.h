// How the command interpreter (cmd.exe, command extensions on, delayed
// expansion off) reads a line given to "cmd /c" that starts a batch file, and
// how Windows finds the program a name stands for, written from their
// documented rules apart from the product's escaping and search, so that
// tests and fuzzers can check the one against the other.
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

/// A machine for the search: its files (full paths, as the file system spells
/// them), its current folder, and what the search is asked for.
struct SearchMachine {
  std::vector<std::string> files;
  std::string currentFolder = "C:\\work";
  std::string path;                ///< PATH
  std::string pathext;             ///< PATHEXT; empty: .COM;.EXE;.BAT;.CMD
  bool currentFolderFirst = true;  ///< the system keeps the current folder in the search
  /// Relative entries of PATH are followed (for a name the user wrote; a tool
  /// the system names looks in the drive and share folders of PATH only).
  bool relativeEntries = true;
};

/// The file that the machine opens for path (its last name's trailing dots
/// and blanks and a final "::$DATA" dropped, relative paths taken from the
/// current folder, case ignored), or std::nullopt when it holds none.
std::optional<std::string> machine_opens(const SearchMachine &machine, std::string path);

/// The file that Windows' search finds for name on the machine: a name with a
/// folder or a drive only where it points; else the current folder (when
/// first), then each folder of PATH in order (split at ';' outside double
/// quotes, the quotes dropped); in each place the name as written when its
/// last name has an extension, then the name with each extension of PATHEXT
/// in order. std::nullopt when no place holds one.
std::optional<std::string> windows_search(const SearchMachine &machine, const std::string &name);

/// True when Windows starts the file itself (.exe or .com, case ignored);
/// every other file found needs the command interpreter.
bool windows_starts_directly(const std::string &file);

#endif
