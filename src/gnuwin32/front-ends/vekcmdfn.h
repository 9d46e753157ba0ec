// The command dispatcher behind "Vek CMD" and Vekcmd.
#ifndef VEK_FRONT_ENDS_VEKCMDFN_H
#define VEK_FRONT_ENDS_VEKCMDFN_H

/// Runs the dispatcher for the command word at argv[cmdarg] (0: none, hand the
/// arguments to the terminal front-end) and returns the process's exit code.
/// Fatal errors of the startup library end the process instead.
int vekcmdfn(int cmdarg, int argc, char **argv);

/// Writes the list of commands for invocation name name on standard error.
void vekcmdusage(const char *name);

#endif
