// How a Windows program's start-up code splits its command line into
// arguments, written from the documented rules, independently of the quoting
// that the programs do and of their own splitter (argument_split.h): the
// oracle stays apart from what it judges, so that tests can check the one
// against the other.
#ifndef VEK_TESTS_PURE_ARGV_RULES_H
#define VEK_TESTS_PURE_ARGV_RULES_H

#include <string>
#include <string_view>
#include <vector>

/// The arguments of a command line after the program name, by the rules:
/// arguments are separated by blanks and tabs outside double quotes; a double
/// quote opens or closes a quoted part and is dropped; 2n backslashes before a
/// double quote give n backslashes and the quote is a delimiter, 2n + 1 give n
/// backslashes and a literal double quote; backslashes before any other
/// character are literal. Two double quotes inside a quoted part give one
/// literal quote and the part goes on (the runtime's behaviour since 2008).
std::vector<std::string> split_arguments(std::string_view line);

#endif
