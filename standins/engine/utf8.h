// UTF-8 to UTF-16 for the stand-in's wide file and console calls: the
// programs' own conversion.
#ifndef VEK_STANDINS_UTF8_H
#define VEK_STANDINS_UTF8_H

#include <string>

#include "utf16.h"

/// utf8 in UTF-16 (utf8_to_utf16).
inline std::wstring wide(const std::string &utf8) { return utf8_to_utf16(utf8); }

#endif
