#include "modulename.h"

#include <windows.h>

#include <new>
#include <vector>

std::optional<std::string> running_program_path() try {
  std::vector<char> buffer;
  for (DWORD size = 1;; size *= 2) {
    buffer.assign(size, '\0');
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (n == 0)
      return std::nullopt;
    // Wine cuts a UTF-8 name short of the size when a character does not fit,
    // and says so only through the error code.
    if (n < size && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      return std::string(buffer.data(), n);
  }
} catch (const std::bad_alloc &) {
  return std::nullopt;  // no room for the name: callers treat it as no name
}
