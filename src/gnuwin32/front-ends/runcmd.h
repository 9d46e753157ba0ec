// The one place where the front-ends start a child: found as its description
// says, started directly (in the child job) whenever it is a program file, and
// through the command interpreter only for what only the interpreter can run.
#ifndef VEK_FRONT_ENDS_RUNCMD_H
#define VEK_FRONT_ENDS_RUNCMD_H

#include <functional>
#include <optional>

#include <windows.h>

#include "child.h"
#include "exit_status.h"

/// What a start may need beyond the child itself (batch mode's output file,
/// the winpty probe's silence).
struct StartOptions {
  /// Called before the child is created (never in a dry run): a status ends
  /// the run with it, nothing started.
  std::function<std::optional<int>()> before;
  /// Called once the child exists, still suspended, before it runs.
  std::function<void()> created;
  /// Called when the child cannot be created; returns the status to end with.
  /// Without it: "unable to run" with the system's reason, kRunNotStarted.
  std::function<int()> failed;
  /// Called when the program is found nowhere; returns the status to end with.
  /// Without it: "unable to run" naming the program, kRunNotStarted.
  std::function<int()> notFound;
  /// Standard output and error for the child (both or neither); standard input
  /// stays this process's.
  HANDLE output = nullptr;
  /// Start-up information asks for the default window showing.
  bool showDefault = false;
};

/// Starts child, whose line is line (as render_child gave it), waits for it and
/// returns its exit code unchanged. Writes the trace before the start when
/// VEK_FE_DEBUG or VEK_FE_DRYRUN is on; with VEK_FE_DRYRUN starts nothing and
/// returns 0.
int run_child(const Child &child, const ChildLine &line, const StartOptions &options = {});

/// Renders child and runs it; "command line too long\n" and kLineTooLong when
/// its bound does not hold.
int start_child(const Child &child, const StartOptions &options = {});

/// Waits for process p to end and returns its exit code. Checks neither call
/// and does not close the handle.
int pwait(HANDLE p);

#endif
