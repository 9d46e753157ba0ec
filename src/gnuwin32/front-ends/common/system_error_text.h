// The system's own text for a Windows error, as every program and the
// installer's helper show it.
#ifndef VEK_FRONT_ENDS_SYSTEM_ERROR_TEXT_H
#define VEK_FRONT_ENDS_SYSTEM_ERROR_TEXT_H

#include <string>
#include <string_view>

/// The system's message for error in UTF-8, without its line end and final
/// full stop, followed by " (error N)"; just "error N" when the system has no
/// text for it. The message's inserts, which nobody fills when asking for it,
/// read first_insert for "%1" and "?" for the others.
std::string system_error_text(unsigned long error, std::string_view first_insert = "?");

#endif
