// The pure part of Vekterm's restart under winpty: whether the arguments ask
// for an interactive run, and the command line of the restart.
#ifndef VEK_FRONT_ENDS_WINPTY_RESTART_H
#define VEK_FRONT_ENDS_WINPTY_RESTART_H

#include <cstddef>

#include "child_line.h"

/// Examines argv[0] to argv[argc - 1] in order, the last deciding argument
/// winning: "--ess" makes the run interactive; "-f" and "-e" make it not, and
/// their operand is skipped; "--file" (exactly) makes it not. Starts true.
bool restart_is_interactive(int argc, char **argv);

/// The probe that tells whether winpty is there and works: "winpty.exe
/// --version", looked for on PATH only.
Child winpty_probe_child();

/// The restart: winpty.exe, looked for on PATH only, with argv[0] to
/// argv[argc - 1], each quoted so that it reaches the restarted program
/// unchanged, in the command interpreter's form.
Child winpty_restart_child(int argc, char **argv);

/// How the restart is run (StartIo::leaveConsole): winpty gives the
/// restarted program a console of its own and takes the terminal's Ctrl-C
/// there, so this process, which only waits for winpty, installs no console
/// control handler and keeps the default course of every console event.
inline constexpr bool kWinptyRestartLeavesConsole = false;

#endif
