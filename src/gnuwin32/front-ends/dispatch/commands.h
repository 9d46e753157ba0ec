// The command path of the dispatcher: everything after a command word.
#ifndef VEK_FRONT_ENDS_COMMANDS_H
#define VEK_FRONT_ENDS_COMMANDS_H

#include "owned_home.h"

/// Runs the command word argv[cmdarg] with the arguments after it and returns
/// the dispatcher's result. home is the installation home from getVEKHOME(3);
/// it is released before any child starts. name is the invocation name used
/// in messages ("Vek CMD" or "Vekcmd").
int run_command(int cmdarg, int argc, char **argv, const char *name, OwnedHome home);

#endif
