// What the front-ends use of the engine library Vek.dll: variables exported as
// data and read or written in place, and operations each called at most once
// per run. Bound by name at load time through the library's import library.
#ifndef VEK_FRONT_ENDS_ENGINE_H
#define VEK_FRONT_ENDS_ENGINE_H

// The engine itself defines VEK_ENGINE_API as dllexport before including this.
#ifndef VEK_ENGINE_API
#define VEK_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// The engine's user-interface mode.
typedef enum { VekGui = 0, VekTerm = 1, LinkDLL = 2 } UImode;

/// Set by the front-end before getDLLVersion: VekTerm or VekGui.
VEK_ENGINE_API extern UImode CharacterMode;
/// Nonzero for an interactive run; cmdlineoptions may change it.
VEK_ENGINE_API extern int Vek_Interactive;
/// History settings, valid after readconsolecfg.
VEK_ENGINE_API extern int Vek_HistorySize;
VEK_ENGINE_API extern int Vek_RestoreHistory;
VEK_ENGINE_API extern char *Vek_HistoryFile;

/// Nonzero when descriptor fd is a terminal reached through a pipe (the pipes
/// of an MSYS or Cygwin terminal emulator), not a console.
VEK_ENGINE_API int Vek_is_redirection_tty(int fd);
/// The engine's version string, to compare byte for byte with getVekVersion().
VEK_ENGINE_API char *getDLLVersion(void);
/// Line-editor set-up for an interactive run.
VEK_ENGINE_API void Vek_gl_tab_set(void);
/// Reads the whole argument vector, program path included, and sets the
/// variables above.
VEK_ENGINE_API void cmdlineoptions(int argc, char **argv);
/// Reads the console configuration.
VEK_ENGINE_API void readconsolecfg(void);
/// Prepares the history with room for size entries.
VEK_ENGINE_API void gl_hist_init(int size, int flag);
/// Loads the saved history from file.
VEK_ENGINE_API void gl_loadhistory(const char *file);
/// Remembers the console title before the front-end replaces it.
VEK_ENGINE_API void saveConsoleTitle(void);
/// Sets up the GUI console; 0 on failure.
VEK_ENGINE_API int setupui(void);
/// Runs the engine's read-evaluate loop; normally ends the process itself.
VEK_ENGINE_API void Vekf_mainloop(void);

#ifdef __cplusplus
}
#endif

#endif
