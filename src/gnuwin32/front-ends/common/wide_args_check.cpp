/*
 * Passes the process's raw UTF-16 line to lone_surrogate_argument and turns a position into a
 * message and kArgumentRefused.
 */
#include "wide_args_check.h"

#include <windows.h>

#include <cstdio>

#include "exit_status.h"
#include "lone_surrogates.h"

std::optional<int> refuse_unpassable_arguments() {
  // The cast below reads wchar_t units as char16_t, which needs both to be the same size.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const wchar_t *line = GetCommandLineW();
  if (!line)
    return std::nullopt;
  std::optional<int> position = lone_surrogate_argument(reinterpret_cast<const char16_t *>(line));
  if (!position)
    return std::nullopt;
  std::fprintf(stderr,
               "argument %d holds a lone UTF-16 surrogate, which cannot be passed on unchanged: "
               "nothing was started\n",
               *position);
  return kArgumentRefused;
}
