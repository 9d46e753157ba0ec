// A Windows handle owned by an object that closes it.
#ifndef VEK_FRONT_ENDS_UNIQUE_HANDLE_H
#define VEK_FRONT_ENDS_UNIQUE_HANDLE_H

#include <windows.h>

#include <memory>
#include <type_traits>

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
  }
};

/// Closes its handle when destroyed; holds null or INVALID_HANDLE_VALUE for none.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

/// True when h holds a handle (neither null nor INVALID_HANDLE_VALUE).
inline bool is_open(const UniqueHandle &h) { return h && h.get() != INVALID_HANDLE_VALUE; }

#endif
