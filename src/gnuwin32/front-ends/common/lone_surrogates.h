// Checks on the process's own UTF-16 command line, before it is read as UTF-8.
#ifndef VEK_FRONT_ENDS_LONE_SURROGATES_H
#define VEK_FRONT_ENDS_LONE_SURROGATES_H

#include <optional>
#include <string_view>

/// The position (0 for the program, 1 for the first argument, ...) of the
/// first argument of cmdline that holds a UTF-16 surrogate without its other
/// half: UTF-8 cannot carry it, and the runtime would hand on U+FFFD instead.
/// The line is split by the standard Windows rules. Returns std::nullopt if
/// there is none.
std::optional<int> lone_surrogate_argument(std::u16string_view cmdline);

#endif
