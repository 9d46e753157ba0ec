// The exit statuses of the installer's helper program, which the installer
// and the uninstaller read.
#ifndef VEK_PACKAGING_HELPER_HELPER_STATUS_H
#define VEK_PACKAGING_HELPER_HELPER_STATUS_H

enum HelperStatus : int {
  kHelperDone = 0,        ///< done: added, removed, nothing found
  kHelperNotDone = 1,     ///< nothing to do, or found: already there, not there, files in use,
                          ///< the user's files, files kept, another installation's shortcut
  kHelperFailed = 2,      ///< could not be done; the reason is on standard output
  kHelperUsage = 3,       ///< unknown command or arguments
  kHelperNoManifest = 4,  ///< the folder holds no list of installed files
  kHelperUnreadable = 5,  ///< the folder's list of installed files is there but unreadable
  kHelperNotRemoved = 6,  ///< installed files, unchanged, that could not be removed
  kHelperMadeValue = 7    ///< added to PATH, as the first entry of a value it made
};

#endif
