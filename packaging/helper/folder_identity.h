// The installation folder by its identity: its full, long form (what the
// installer records), and whether two spellings name one folder.
#ifndef VEK_PACKAGING_HELPER_FOLDER_IDENTITY_H
#define VEK_PACKAGING_HELPER_FOLDER_IDENTITY_H

#include <string>

/// Says the full, long form of the folder given (GetFullPathName, then the
/// long name of the part that exists), or why it cannot take an installation
/// (folder_names.h, a drive that does not exist, a share that cannot be
/// reached, a drive's root, a file of that name). kHelperDone or kHelperFailed.
int say_full_folder(const std::wstring &given);

/// kHelperDone when a and b name one folder: the same full, long form, or,
/// where both exist, the same volume and file index (another drive letter for
/// it, an 8.3 name); kHelperNotDone when not.
int compare_folders(const std::wstring &a, const std::wstring &b);

#endif
