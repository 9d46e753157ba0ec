/* Startup support library: the user's home directory. Usable from C and C++.
   Every heap string returned here is owned by the caller and released with
   freeVekUser. */
#ifndef VEK_GNUWIN32_SHEXT_H
#define VEK_GNUWIN32_SHEXT_H

#include <wchar.h>

#include "narrow_path.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The user's home directory, never null: VEK_USER, else HOME (either even
/// when empty), else the Documents folder, else HOMEDRIVE and HOMEPATH joined,
/// else the current directory; trailing separators removed except a drive
/// root's. When no source yields one, or memory runs out: "FATAL ERROR:Cannot
/// determine Vek user directory" and exit status 2.
char *getVekUser(void);

/// Releases a string from getVekUser, ShellGetPersonalDirectory or
/// Vek_narrow_path; does nothing for null.
void freeVekUser(char *s);

/// The user's Documents folder (created when missing) in the process code page,
/// or null when it cannot be obtained or converted. Loads shell32 and ole32
/// only when called.
char *ShellGetPersonalDirectory(void);

#ifdef __cplusplus
}
#endif

#endif
