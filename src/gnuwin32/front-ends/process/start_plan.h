// How a child starts, decided before anything starts: the route, the file, the
// exact line and how the program was found, or the refusal with its status.
// Pure: what the decision asks of the system comes in a SystemView, so tests
// and fuzzers hand it a machine of their own. execute (child_route.h) carries
// a plan out.
#ifndef VEK_FRONT_ENDS_START_PLAN_H
#define VEK_FRONT_ENDS_START_PLAN_H

#include <functional>
#include <string>

#include "child_line.h"
#include "interpreter_args.h"

/// What the plan asks of the system, each asked only when a plan needs it (a
/// program of the installation needs nothing; the interpreter's settings only
/// a line whose text depends on them).
struct SystemView {
  /// True if the path names a file (not a folder), as the system opens it.
  std::function<bool(const std::string &path)> isFile;
  /// The path made absolute against the current folder, as the system does.
  std::function<std::string(const std::string &path)> fullPath;
  /// Whether the current folder belongs in the search for this name (the
  /// system says no when NoDefaultCurrentDirectoryInExePath is set).
  std::function<bool(const std::string &name)> currentDirectoryBelongs;
  /// The interpreter's registry settings (EnableExtensions, DelayedExpansion).
  std::function<InterpreterSettings()> interpreterSettings;
  /// A variable of the environment (PATH, PATHEXT, COMSPEC) as the system
  /// holds it; empty when unset.
  std::function<std::string(const char *name)> variable;
  /// The system folder, where cmd.exe lies.
  std::function<std::string()> systemFolder;
  /// The interpreter is Wine's, which expands a batch file's parameters again.
  std::function<bool()> underWine;
};

enum class StartRoute {
  Direct,       ///< the program file itself is created
  Interpreter,  ///< the command interpreter, by its full path, with "/c" and the line
  NotFound,     ///< nothing found to run; nothing starts
  Refused,      ///< the line cannot be handed over as it must be; nothing starts
};

struct StartPlan {
  StartRoute route = StartRoute::NotFound;
  /// The file that runs (the program, or the batch file the interpreter runs),
  /// or the name that was looked for.
  std::string program;
  std::string found;  ///< how the program was found, for the trace
  /// The line exactly as it is handed over: to the program, or after "/c" to
  /// the interpreter. For NotFound and Refused, the line that would have run
  /// (empty when it could not be built).
  std::string line;
  std::string interpreter;  ///< the interpreter's file, for StartRoute::Interpreter
  /// What is created: the program, or the interpreter; and its whole command
  /// line: the line, or for the interpreter its quoted path, " /c " and the
  /// line (as the C runtime's system() hands a line to it).
  std::string file;
  std::string commandLine;
  /// NotFound and Refused: the report, line end included, and the status.
  std::string message;
  int status = kSucceeded;
};

/// The plan for child. A line over its bound is refused ("command line too
/// long\n", kLineTooLong); a line that the interpreter cannot carry is refused
/// naming the text and why (kArgumentRefused, or kLineTooLong beyond the
/// interpreter's 8,191 characters); fixed text with an unpaired double quote
/// before passed arguments is refused on every route (kArgumentRefused); a
/// program found nowhere gives NotFound with the tool's report and
/// kRunNotStarted. Never touches the system except through view.
StartPlan plan_start(const Child &child, const SystemView &view);

/// True when the plan's line was refused for its bound before it was built
/// ("command line too long"): no line to trace.
bool refused_for_bound(const StartPlan &plan);

/// How the plan starts, for the trace ("directly, in a job ...").
std::string plan_how(const StartPlan &plan);

/// name as the system reads a file name: trailing dots and blanks of its last
/// name dropped, and a final "::$DATA" (the file's own data, in any case) too,
/// so "tool.bat.", "tool.bat .." and "tool.bat::$DATA" all name tool.bat.
std::string as_system_reads(std::string name);

#endif
