// The characters that separate the names of a path: the system takes a
// forward slash as well as a backslash.
#ifndef VEK_GNUWIN32_PATH_SEPARATOR_H
#define VEK_GNUWIN32_PATH_SEPARATOR_H

/// True for '\\' and '/'.
inline constexpr bool is_path_separator(char c) { return c == '\\' || c == '/'; }

#endif
