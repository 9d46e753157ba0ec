// Splitting a command line's text into arguments as a program's C runtime
// does, so that text meant for a program can be handed on in another form.
#ifndef VEK_FRONT_ENDS_ARGUMENT_SPLIT_H
#define VEK_FRONT_ENDS_ARGUMENT_SPLIT_H

#include <string>
#include <string_view>
#include <vector>

/// The arguments of text (a line after its program name) by the C runtime's
/// rules since 2008: blanks and tabs separate outside quotes; 2n backslashes
/// before a quote give n and the quote opens or closes, 2n+1 give n and a
/// literal quote; "" inside quotes is one literal quote; other backslashes
/// stand for themselves.
std::vector<std::string> split_command_text(std::string_view text);

#endif
