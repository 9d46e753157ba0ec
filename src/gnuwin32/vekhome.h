/* Startup support library: the installation home, environment assignments and
   fatal errors. Usable from C and C++. Every heap string returned here is owned
   by the caller and released with the free function named beside it. */
#ifndef VEK_GNUWIN32_VEKHOME_H
#define VEK_GNUWIN32_VEKHOME_H

#ifdef __cplusplus
extern "C" {
#endif

/// The installation home in long form: the running program's full path with its
/// last m backslash-separated components removed (m = 0 gives the path itself).
/// Returns null when the path cannot be read or memory runs out. When the path
/// has fewer than m backslashes, shows the "Installation problem" box and ends
/// the process with status 1.
char *getVEKHOMElong(int m);

/// Releases a string from getVEKHOMElong; does nothing for null.
void freeVEKHOMElong(char *s);

/// As getVEKHOMElong, but in short (8.3) form when the long form holds white
/// space, so that it can stand unquoted in command lines. Falls back to the long
/// form when no short form can be had.
char *getVEKHOME(int m);

/// Releases a string from getVEKHOME; does nothing for null.
void freeVEKHOME(char *s);

/// Puts "varname=value" into the process environment, with every backslash of
/// the assignment turned into a slash when fixslash is non-zero. The assignment
/// stays allocated for the life of the process. Out of memory: fatal error.
void Vek_putenv_path_cpy(const char *varname, const char *value, int fixslash);

/// Writes "FATAL ERROR:" and s and a line feed to standard error, and ends the
/// process with status 2.
__attribute__((noreturn)) void Vek_Suicide(const char *s);

/// The home of a registered installation, for programs that do not lie inside
/// an installation tree. Tried in turn, the first to give one winning: VEK_HOME
/// in the C runtime's environment, VEK_HOME in the system's environment block
/// (which also holds what was set after start), the value "InstallPath" of
/// Software\Tarquel\Vek under HKEY_CURRENT_USER, then under HKEY_LOCAL_MACHINE.
/// When that key exists for the current user its answer is final, even without
/// "InstallPath" or with one that is not a string. Returns null when no source gives a home or
/// memory runs out; reports nothing. Lives in its own object file: only programs that call it
/// import the registry.
char *get_VEK_HOME(void);

/// Releases a string from get_VEK_HOME; does nothing for null.
void free_VEK_HOME(char *s);

#ifdef __cplusplus
}
#endif

#endif
