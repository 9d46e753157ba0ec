/*
 * Decides from the byte length alone where it can, and counts UTF-16 characters only for lengths
 * between the two limits.
 */
#include "environ_value.h"

#include <cstring>

#include "utf16.h"

bool fits_environment_value(const char *value) {
  std::size_t bytes = std::strlen(value);
  if (bytes > kEnvironValueBytes)
    return false;
  if (bytes <= kEnvironValueCharacters)  // never more characters than bytes
    return true;
  std::size_t characters = utf16_length({value, bytes});
  return characters > 0 && characters <= kEnvironValueCharacters;
}
