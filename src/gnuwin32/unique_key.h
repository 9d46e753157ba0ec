// A registry key owned by an object that closes it.
#ifndef VEK_GNUWIN32_UNIQUE_KEY_H
#define VEK_GNUWIN32_UNIQUE_KEY_H

#include <windows.h>

#include <memory>
#include <type_traits>

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};

/// Closes its key when destroyed; holds null for none. Never holds one of the
/// predefined roots (HKEY_CURRENT_USER...), which are not closed.
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

/// The key at path below root, opened with access; null when it cannot be
/// opened, with the system's status in *status when status is not null.
inline UniqueKey open_key(HKEY root, const char *path, REGSAM access, LONG *status = nullptr) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(root, path, 0, access, &key);
  if (status)
    *status = rc;
  return UniqueKey(rc == ERROR_SUCCESS ? key : nullptr);
}

/// The key at path below root, created if it is not there; null when it cannot
/// be had.
inline UniqueKey create_key(HKEY root, const char *path) {
  HKEY key = nullptr;
  return UniqueKey(RegCreateKeyA(root, path, &key) == ERROR_SUCCESS ? key : nullptr);
}

#endif
