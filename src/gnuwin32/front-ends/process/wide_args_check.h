// The launchers' refusal of a command line that UTF-8 cannot carry whole.
#ifndef VEK_FRONT_ENDS_WIDE_ARGS_CHECK_H
#define VEK_FRONT_ENDS_WIDE_ARGS_CHECK_H

/// Ends the process with status 1, after a message naming the argument's
/// position, when an argument of the process's command line holds a lone
/// UTF-16 surrogate: the runtime hands it on as U+FFFD, which may name
/// another file. Returns when there is none.
void refuse_unpassable_arguments();

#endif
