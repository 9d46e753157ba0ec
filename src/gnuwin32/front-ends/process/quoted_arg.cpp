// Quoting by the rules the child's start-up code splits by: backslashes are
// literal except in a run that ends at a double quote or at the closing quote,
// where each one must be doubled.
#include "quoted_arg.h"

#include <cstring>

std::size_t quoted_arg_len(const char *arg) {
  std::size_t len = 0;
  std::size_t pending = 0;  // backslashes not yet known to precede a quote
  for (const char *p = arg; *p; p++) {
    if (*p == '\\') {
      pending++;
    } else if (*p == '"') {
      len += 2 * pending + 2;
      pending = 0;
    } else {
      len += pending + 1;
      pending = 0;
    }
  }
  return len + 2 * pending + 2;
}

namespace {

char *putBackslashes(char *out, std::size_t n) {
  std::memset(out, '\\', n);
  return out + n;
}

}  // namespace

char *quoted_arg_cat(char *dest, const char *arg) {
  char *out = dest + std::strlen(dest);
  *out++ = '"';
  std::size_t pending = 0;
  for (const char *p = arg; *p; p++) {
    if (*p == '\\') {
      pending++;
      continue;
    }
    if (*p == '"') {
      out = putBackslashes(out, 2 * pending + 1);
    } else {
      out = putBackslashes(out, pending);
    }
    pending = 0;
    *out++ = *p;
  }
  out = putBackslashes(out, 2 * pending);
  *out++ = '"';
  *out = '\0';
  return dest;
}
