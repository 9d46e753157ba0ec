// What a launcher asks of a start beyond the child itself. Free of
// <windows.h>, so that the logic that builds a start's options is built and
// tested natively too.
#ifndef VEK_FRONT_ENDS_START_OPTIONS_H
#define VEK_FRONT_ENDS_START_OPTIONS_H

#include <functional>
#include <optional>
#include <string>

/// What a start may need beyond the child itself (batch mode's output file,
/// the winpty probe's silence).
struct StartOptions {
  /// Called before the child is created (never in a dry run): a status ends
  /// the run with it, nothing started.
  std::function<std::optional<int>()> before;
  /// Called once the child exists, still suspended, before it runs.
  std::function<void()> created;
  /// Called when the child cannot be started, with the reason (the system's
  /// text and error number); returns the status to end with. Without it:
  /// "unable to run" with the program and the reason, kRunNotStarted.
  std::function<int(const std::string &reason)> failed;
  /// Called when the program is found nowhere; returns the status to end with.
  /// Without it: "unable to run" naming the program, kRunNotStarted.
  std::function<int()> notFound;
  /// Standard output and error for the child (both or neither); standard input
  /// stays this process's. A HANDLE, which is a void *: this header needs no
  /// <windows.h>.
  void *output = nullptr;
  /// Start-up information asks for the default window showing.
  bool showDefault = false;
  /// The child is the one the user deals with at the console: its Ctrl-C and
  /// Ctrl-Break no longer end this process, and a closed console waits for it
  /// (see console_events.h). False for a probe that runs unseen, after which
  /// this process goes on with its own work.
  bool leaveConsole = true;
};

#endif
