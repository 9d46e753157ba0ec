// Creating a child inside the launcher's job, letting it run and waiting for
// it, with every failure on the way named by the system's error number.
#ifndef VEK_FRONT_ENDS_CREATE_AND_WAIT_H
#define VEK_FRONT_ENDS_CREATE_AND_WAIT_H

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "exit_status.h"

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
  /// stays this process's.
  HANDLE output = nullptr;
  /// Start-up information asks for the default window showing.
  bool showDefault = false;
  /// The child is the one the user deals with at the console: its Ctrl-C and
  /// Ctrl-Break no longer end this process, and a closed console waits for it
  /// (see console_events.h). False for a probe that runs unseen, after which
  /// this process goes on with its own work.
  bool leaveConsole = true;
};

/// Starts program (a file, by its full path) with the command line line,
/// created inside this process's child job (where the system refuses that:
/// created suspended and put into it at once), and waits for it. Returns its
/// exit code unchanged, or a failure's status (see StartOptions::failed,
/// resume_and_wait, pwait). A path the system cannot start a program from
/// (259 characters at most) is reported as too long, nothing started.
int start_program(const std::string &program, std::string line, const StartOptions &options);

/// Lets process, created suspended with its first thread thread, run, then
/// waits for it (pwait). When the thread cannot be resumed, the process is
/// ended and the failure reported as a start failure of program (see
/// StartOptions::failed). Closes neither handle.
int resume_and_wait(HANDLE process, HANDLE thread, const std::string &program,
                    const StartOptions &options);

/// Waits for process p to end and returns its exit code. When the wait fails:
/// "unable to wait for the child" and kChildWaitFailed; when the exit code
/// cannot be read: "unable to read the child's exit status" and
/// kChildStatusUnknown, each with the system's reason on standard error. Does
/// not close the handle.
int pwait(HANDLE p);

/// The system's text for error, inserts filled ("%1" as "the program") and
/// without its final full stop, followed by " (error N)".
std::string system_reason(DWORD error);

#endif
