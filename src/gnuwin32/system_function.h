// A function of a system library, fetched on the one path that needs it: a
// program that imported the library would pay for loading it at every start.
#ifndef VEK_GNUWIN32_SYSTEM_FUNCTION_H
#define VEK_GNUWIN32_SYSTEM_FUNCTION_H

#include <windows.h>

/// The function name of library (such as "user32.dll") as a pointer of type
/// Fn, or null when the library or the function cannot be had. The library is
/// loaded from the system folder only: a planted copy beside the program or in
/// the current folder must never be loaded. It stays loaded.
template <typename Fn>
Fn system_function(const char *library, const char *name) {
  HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module)
    return nullptr;
  // Through void *: a function pointer of one type is not cast to another
  // without the compiler's warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

#endif
