// The command interpreter's settings as the registry gives them to every
// cmd.exe started without switches.
#ifndef VEK_FRONT_ENDS_INTERPRETER_SETTINGS_H
#define VEK_FRONT_ENDS_INTERPRETER_SETTINGS_H

#include "interpreter_args.h"

/// EnableExtensions and DelayedExpansion of Software\Microsoft\Command
/// Processor, the user's value over the machine's, as cmd.exe reads them. A
/// missing value keeps the interpreter's default; a value other than 0 or 1,
/// or a registry that cannot be read, counts as extensions off and delayed
/// expansion on, under which a % or ! is refused rather than taken wrongly.
InterpreterSettings read_interpreter_settings();

#endif
