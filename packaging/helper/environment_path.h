// The PATH value of the user's or the machine's environment in the registry,
// edited in place: its type (REG_EXPAND_SZ stays unexpanded) and every other
// entry are kept, however long the value is.
#pragma once

#include <string>

/// Whose PATH: the current user's (HKCU\Environment) or every user's (the
/// machine's Session Manager\Environment).
enum class PathScope { User, Machine };

/// Appends folder to the scope's PATH unless an entry names it already, and
/// tells running programs that the environment changed. kHelperDone when it
/// added it, kHelperNotDone when it was there, kHelperFailed (and says why).
int add_to_path(PathScope scope, const std::wstring &folder);

/// Removes the last entry naming folder from the scope's PATH and tells
/// running programs. kHelperDone, kHelperNotDone when none names it,
/// kHelperFailed (and says why).
int remove_from_path(PathScope scope, const std::wstring &folder);
