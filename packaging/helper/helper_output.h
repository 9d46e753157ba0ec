// What the helper writes for the installer to show: lines on standard output
// in the system's ANSI code page, or into the file that /out= names in UTF-16
// (without a byte-order mark), which is how the installer reads them.
#ifndef VEK_PACKAGING_HELPER_HELPER_OUTPUT_H
#define VEK_PACKAGING_HELPER_HELPER_OUTPUT_H

#include <string>
#include <string_view>

/// Sends what say() writes into the file at path (made anew) instead of
/// standard output. False when it cannot be made.
bool say_into(const std::wstring &path);

/// Writes text and a line end.
void say(std::wstring_view text);

/// The system's message for a Windows error, without its line end.
std::wstring system_message(unsigned long error);

#endif
