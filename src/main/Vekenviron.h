/* Environment file reader of the startup library: reads a file of variable
   assignments into the process environment. Usable from C and C++. */
#ifndef VEK_MAIN_VEKENVIRON_H
#define VEK_MAIN_VEKENVIRON_H

#ifdef __cplusplus
extern "C" {
#endif

/// Reads the environment file filename line by line and sets each variable it
/// assigns in the process environment, at once, so that later lines and every
/// child process see it. Lines that are neither assignments, comments nor blank
/// (or that are too long) are skipped and listed afterwards in one warning on
/// standard error. Returns 0, with no message, when filename is null or the
/// file cannot be opened, else 1. Out of memory: "FATAL ERROR:" and exit 2.
/// Each call's working memory is its own; the process environment that it
/// sets is shared, as the C runtime's putenv is.
int process_Vekenviron(const char *filename);

#ifdef __cplusplus
}
#endif

#endif
