// The Start-menu shortcuts of an installation.
#ifndef VEK_PACKAGING_HELPER_SHORTCUTS_H
#define VEK_PACKAGING_HELPER_SHORTCUTS_H

#include <string>

/// Makes the shortcut lnk to the program target, started in the user's
/// profile folder (%USERPROFILE%, expanded for whoever starts it).
/// kHelperDone or kHelperFailed.
int make_shortcut(const std::wstring &lnk, const std::wstring &target);

/// Deletes the shortcut lnk when the program it starts lies in folder.
/// kHelperDone when deleted or absent, kHelperNotDone when it starts another
/// folder's program or cannot be read (it is then left, and said so).
int remove_own_shortcut(const std::wstring &lnk, const std::wstring &folder);

#endif
