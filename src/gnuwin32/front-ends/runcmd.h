// The one way the front-ends run a command line that carries user arguments.
#ifndef VEK_FRONT_ENDS_RUNCMD_H
#define VEK_FRONT_ENDS_RUNCMD_H

#include <string>

#include <windows.h>

#include "exit_status.h"
#include "program_kind.h"

/// Runs a command line written for the command interpreter (the form that the
/// runtime's system() takes, with its extra outer quotes), waits for it and
/// returns its exit code unchanged.
///
/// The program is started directly, with the line that the interpreter would
/// have been left with, so that no argument is ever reinterpreted (cmd.exe
/// expands %NAME% inside quotes and revives & | < > after an escaped quote).
/// An Installed program that cannot be started is reported on standard error
/// with the system's reason and gives kRunNotStarted. A Named program goes to
/// system() only when it is something only the interpreter can run: a built-in
/// command, a batch file, or a name that resolves to no file.
int run_command_line(const std::string &line, ProgramKind kind);

/// Waits for process p to end and returns its exit code. Checks neither call
/// and does not close the handle.
int pwait(HANDLE p);

#endif
