// The package entries that the utility commands of "Vek CMD" call (the
// expressions of the command table), as far as the stand-in knows them: the
// usage line each gives when its arguments ask for help.
#ifndef VEK_STANDIN_ENTRIES_H
#define VEK_STANDIN_ENTRIES_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The help text of the entry PKG:::.NAME (written without its "()"), or
/// std::nullopt if the stand-in does not know the entry.
std::optional<std::string> entry_usage(std::string_view entry);

/// True when the script arguments ask for help: "--help" or "-h" as an
/// argument of its own, or as one of the pieces that the marker "nextArg"
/// separates (the commands whose arguments arrive joined into one).
bool asks_for_help(const std::vector<std::string> &script_args);

#endif
