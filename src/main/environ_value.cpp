#include "environ_value.h"

#include <windows.h>

#include <cstring>

bool fits_environment_value(const char *value) {
  std::size_t bytes = std::strlen(value);
  if (bytes > kEnvironValueBytes)
    return false;
  if (bytes <= kEnvironValueCharacters)  // never more characters than bytes
    return true;
  int characters = MultiByteToWideChar(CP_UTF8, 0, value, int(bytes), nullptr, 0);
  return characters > 0 && std::size_t(characters) <= kEnvironValueCharacters;
}
