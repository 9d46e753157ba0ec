// What the front-ends use of the GUI toolkit library Vekgraphapp.dll, bound by
// name at load time through its import library.
#ifndef VEK_FRONT_ENDS_GRAPHAPP_H
#define VEK_FRONT_ENDS_GRAPHAPP_H

#include <windows.h>

#ifndef VEK_GRAPHAPP_API
#define VEK_GRAPHAPP_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// Starts the toolkit with the program's instance, the previous instance
/// (always null) and the show-window value of the entry. First call of WinMain.
VEK_GRAPHAPP_API void GA_startgraphapp(HINSTANCE instance, HINSTANCE previous, int show);
/// Initialises the toolkit for the engine; the front-ends pass 0 and null and
/// ignore the result.
VEK_GRAPHAPP_API int GA_initapp(int argc, char **argv);
/// Ends the program (after the GUI console could not be set up).
VEK_GRAPHAPP_API void GA_exitapp(void);

#ifdef __cplusplus
}
#endif

#endif
