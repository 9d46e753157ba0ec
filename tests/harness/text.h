// UTF-8 and UTF-16 conversions for tests: the programs' own (utf16.h), under
// the short names the tests use.
#ifndef VEK_TESTS_HARNESS_TEXT_H
#define VEK_TESTS_HARNESS_TEXT_H

#include <string>
#include <string_view>

#include "utf16.h"

/// utf8 in UTF-16 (utf8_to_utf16).
inline std::wstring widen(std::string_view utf8) { return utf8_to_utf16(utf8); }
/// wide in UTF-8 (utf16_to_utf8).
inline std::string narrow(std::wstring_view wide) { return utf16_to_utf8(wide); }

#endif
