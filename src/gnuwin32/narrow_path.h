/* Startup support library: the one narrowing of a wide (UTF-16) text to the
   process code page. Usable from C and C++. */
#ifndef VEK_GNUWIN32_NARROW_PATH_H
#define VEK_GNUWIN32_NARROW_PATH_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/// A wide path converted to the process code page (UTF-8 under the programs'
/// manifest) on the heap (released with free), or null when it holds a
/// character that the code page cannot represent exactly (a lone surrogate,
/// a character of no ANSI code page's), or memory runs out: a substitute
/// character would name another file.
char *Vek_narrow_path(const wchar_t *wide);

#ifdef __cplusplus
}
#endif

#endif
