// The one place where the front-ends start a child: found as its description
// says, started directly (in the child job) whenever it is a program file, and
// through the command interpreter (by its full path, in the job too) only for
// what only the interpreter can run.
#ifndef VEK_FRONT_ENDS_CHILD_ROUTE_H
#define VEK_FRONT_ENDS_CHILD_ROUTE_H

#include "child_line.h"
#include "create_and_wait.h"

/// Starts child, whose line is line (as render_child gave it), waits for it and
/// returns its exit code unchanged. Writes the trace before the start when
/// VEK_FE_DEBUG or VEK_FE_DRYRUN is on; with VEK_FE_DRYRUN starts nothing and
/// returns 0.
int run_child(const Child &child, const ChildLine &line, const StartOptions &options = {});

/// Renders child and runs it; "command line too long\n" and kLineTooLong when
/// its bound does not hold.
int start_child(const Child &child, const StartOptions &options = {});

#endif
