// Creating a child inside the launcher's job, letting it run and waiting for
// it, with every failure on the way named by the system's error number.
#ifndef VEK_FRONT_ENDS_CREATE_AND_WAIT_H
#define VEK_FRONT_ENDS_CREATE_AND_WAIT_H

#include <windows.h>

#include <string>

#include "exit_status.h"
#include "start_io.h"

/// Starts program (a file, by its full path) with the command line line,
/// created inside this process's child job (where the system refuses that:
/// created suspended and put into it at once), and waits for it. Returns its
/// exit code unchanged, or a failure's status (see StartIo::failure,
/// resume_and_wait, pwait). A path the system cannot start a program from
/// (259 characters at most) is reported as too long, nothing started.
int start_program(const std::string &program, std::string line, const StartIo &io);

/// Lets process, created suspended with its first thread thread, run, then
/// waits for it (pwait). When the thread cannot be resumed, the process is
/// ended and the failure reported as a start failure of program (see
/// StartIo::failure). Closes neither handle.
int resume_and_wait(HANDLE process, HANDLE thread, const std::string &program, const StartIo &io);

/// Waits for process to end and returns its exit code. When the wait fails:
/// "unable to wait for the child" and kChildWaitFailed; when the exit code
/// cannot be read: "unable to read the child's exit status" and
/// kChildStatusUnknown, each with the system's reason on standard error. Does
/// not close the handle.
int pwait(HANDLE process);

/// The system's text for error, inserts filled ("%1" as "the program") and
/// without its final full stop, followed by " (error N)".
std::string system_reason(DWORD error);

#endif
