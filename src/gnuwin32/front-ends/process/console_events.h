// What a launcher does with the console's control events while its child runs:
// Ctrl-C and Ctrl-Break are the child's to handle, and a closed console, a
// log-off or a shut-down gives the child the seconds the system gives every
// process of the console.
#ifndef VEK_FRONT_ENDS_CONSOLE_EVENTS_H
#define VEK_FRONT_ENDS_CONSOLE_EVENTS_H

#include <windows.h>

/// How long a close, log-off or shut-down event waits for the child: longer
/// than the system lets any process of the console run on after such an event
/// (5 s for a closed console, up to 20 s for a shut-down on older systems), so
/// the system, not the launcher, decides when the child's time is up.
inline constexpr DWORD kCloseWaitMs = 25000;

/// The launchers' console control handler. Ctrl-C and Ctrl-Break: TRUE, this
/// process goes on waiting for its child and passes the child's status on (with
/// the child in a job, this process's end would end the child half-way through
/// its own handling). Close, log-off and shut-down: waits up to kCloseWaitMs
/// for the child named last to leave_console_to_child (not at all without
/// one), then FALSE: the default course, which ends this process.
BOOL WINAPI CtrlHandler(DWORD type);

/// Installs CtrlHandler (once) and makes process, a child just created, the
/// one that close events wait for. Keeps its own handle to it for the rest of
/// this process, so the handler never waits on a handle closed under it.
void leave_console_to_child(HANDLE process);

#endif
