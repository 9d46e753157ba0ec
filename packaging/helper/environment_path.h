// The PATH value of the user's or the machine's environment in the registry,
// edited in place: its type (REG_EXPAND_SZ stays unexpanded) and every other
// entry are kept, however long the value is.
#ifndef VEK_PACKAGING_HELPER_ENVIRONMENT_PATH_H
#define VEK_PACKAGING_HELPER_ENVIRONMENT_PATH_H

#include <string>

/// Whose PATH: the current user's (HKCU\Environment) or every user's (the
/// machine's Session Manager\Environment).
enum class PathScope { User, Machine };

/// Puts folder on the scope's PATH, first among the entries of other
/// installations of Vek or else last, unless an entry names it already (in
/// any spelling: variables, forward slashes, the 8.3 form), and tells running
/// programs that the environment changed. kHelperDone when it added it,
/// kHelperMadeValue when it added it to a PATH value it made, kHelperNotDone
/// when it was there, kHelperFailed (and says why). With write false it
/// changes nothing and gives the status that it would give.
int add_to_path(PathScope scope, const std::wstring &folder, bool write = true);

/// Removes the last entry naming folder from the scope's PATH, as
/// add_to_path put it there, and tells running programs; with madeValue a
/// value left empty goes. kHelperDone, kHelperNotDone when none names it,
/// kHelperFailed (and says why).
int remove_from_path(PathScope scope, const std::wstring &folder, bool madeValue);

/// Says the first bin folder of an installation of Vek that a new console's
/// PATH (the machine's entries, then the user's) holds: the Vek that typing
/// Vek starts. kHelperDone, or kHelperNotDone when there is none.
int say_first_vek_on_path();

#endif
