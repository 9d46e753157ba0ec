// The process environment that every command's child inherits.
#ifndef VEK_FRONT_ENDS_CMDENV_H
#define VEK_FRONT_ENDS_CMDENV_H

#include "exit_status.h"

/// Sets VEK_HOME to home with forward slashes, then reads the installation's
/// command environment file (home + "/etc/Vekcmd_environ"; a missing file is
/// skipped). Runs for every command word, BATCH included. Out of memory: fatal
/// error, exit status 2.
void set_home_environment(const char *home);

/// Sets VEK_VERSION, VEK_CMD, PATH (the architecture directory first), VEK_ARCH,
/// BINDIR, TMPDIR (kept when it names a directory, else TEMP, TMP or the user
/// directory) and HOME (only when unset) for every command but BATCH. Returns
/// 0, or kPathTooLong after "PATH too long\n" on standard error when the new
/// PATH cannot be allocated or would not fit an environment value (32,766
/// characters, 65,534 UTF-8 bytes: fits_environment_value; the old PATH is
/// read wide, so a long one is measured whole; nothing is set then). A home
/// holding a ';' goes into PATH in its short form; without one that holds no
/// ';', kHomeSplitsPath after a message, PATH not set. No user directory or
/// out of memory: fatal error, exit status 2.
int set_command_environment(const char *home);

/// True when path names an existing directory; false for null, empty, or a
/// path that stat cannot examine.
int isDir(const char *path);

#endif
