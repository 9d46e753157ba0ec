// What one value of the process environment can hold when it is set through
// the C runtime's narrow putenv.
#ifndef VEK_MAIN_ENVIRON_VALUE_H
#define VEK_MAIN_ENVIRON_VALUE_H

#include <cstddef>

/// The longest value the system keeps for one variable, in UTF-16 characters
/// (32,767 with its terminator).
inline constexpr std::size_t kEnvironValueCharacters = 32766;
/// The longest value, in UTF-8 bytes, that the narrow putenv hands to the
/// system whole: it passes the value on as a counted narrow string, whose
/// length and room (the terminator included) are 16-bit numbers.
inline constexpr std::size_t kEnvironValueBytes = 65534;

/// True when putenv can set value (UTF-8, as the programs' code page makes
/// it) and the system keeps it unchanged: at most kEnvironValueCharacters
/// UTF-16 characters and kEnvironValueBytes bytes. A longer value is accepted
/// by putenv and kept damaged (cut to a character or two, or wrapped to its
/// length less 65,536 bytes), so callers refuse it instead. A byte that is
/// not UTF-8 counts as the one character that the system makes of it.
bool fits_environment_value(const char *value);

#endif
