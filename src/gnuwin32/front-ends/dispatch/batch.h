// Batch mode: "BATCH [options] infile [outfile]" runs a script through Vekterm
// with standard output and standard error in one file.
#ifndef VEK_FRONT_ENDS_BATCH_H
#define VEK_FRONT_ENDS_BATCH_H

#include "owned_home.h"

/// Runs batch mode for argv[cmdarg] = "BATCH" and returns the child's exit code
/// or the failure's status (2 for an output file that cannot be opened, 3 when
/// Vekterm.exe cannot be started, 1 for an input name holding a double quote
/// or an input file that cannot be read (said before the output is touched),
/// 2 for an output file that is the input file). Takes over home and releases
/// it before the start. The dispatcher's own messages keep going to its
/// original standard error.
int run_batch(int cmdarg, int argc, char **argv, const char *name, OwnedHome home);

#endif
