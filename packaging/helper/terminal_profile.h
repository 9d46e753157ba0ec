// The Windows Terminal profile of one installed version: its fragment file
// in Vek's fragment folder, under the user's local application data (one
// user) or the machine's program data (all users).
#ifndef VEK_PACKAGING_HELPER_TERMINAL_PROFILE_H
#define VEK_PACKAGING_HELPER_TERMINAL_PROFILE_H

#include <string>

#include "environment_path.h"

/// Writes the fragment of version installed at home (terminal_fragment).
/// A file of that name that holds something else (the user's own edit)
/// stays. kHelperDone, kHelperNotDone when such a file stayed, kHelperFailed
/// (and says why).
int write_terminal_profile(PathScope scope, const std::wstring &home, const std::wstring &version);

/// Removes the fragment of version installed at home while it is as written,
/// then Vek's fragment folder when it is empty. kHelperDone, kHelperNotDone
/// when there was none or it was changed (it stays), kHelperFailed (and says
/// why).
int remove_terminal_profile(PathScope scope, const std::wstring &home, const std::wstring &version);

/// The path of version's fragment in the scope's fragment folder, so that a
/// journal notes it before it changes; empty when the folder is not known.
std::wstring terminal_profile_path(PathScope scope, const std::wstring &version);

#endif
