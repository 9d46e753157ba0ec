// Quoting one argument so that a child's standard Windows argument splitting
// gives back exactly the same text.
#ifndef VEK_FRONT_ENDS_QUOTED_ARG_H
#define VEK_FRONT_ENDS_QUOTED_ARG_H

#include <cstddef>

/// Number of characters quoted_arg_cat appends for arg, terminator excluded.
std::size_t quoted_arg_len(const char *arg);

/// Appends arg in quoted form to the string in dest and returns dest. The caller
/// guarantees room for strlen(dest) + quoted_arg_len(arg) + 1 bytes.
char *quoted_arg_cat(char *dest, const char *arg);

#endif
