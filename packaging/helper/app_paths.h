// The App Paths keys of Vek.exe and Vekscript.exe in the current user's or
// the machine's registry, which the shell reads to find a program by its name
// (Win+R, `start Vek`) without PATH.
#ifndef VEK_PACKAGING_HELPER_APP_PATHS_H
#define VEK_PACKAGING_HELPER_APP_PATHS_H

#include <string>
#include <vector>

#include "environment_path.h"

/// Names home's bin\Vek.exe and bin\Vekscript.exe under the scope's App
/// Paths, unless a key names a program that is no installation's of Vek
/// (which stays, and is said). kHelperDone, kHelperNotDone when a key was
/// left to another program, kHelperFailed (and says why).
int record_app_paths(PathScope scope, const std::wstring &home);

/// Where the scope's App Paths name home's programs: the newest installation
/// of Vek that the scope's records (Software\Tarquel\Vek64) still hold, or
/// nothing (the value goes, and the key when nothing else is in it). Keys
/// that name another program stay. kHelperDone, kHelperNotDone when no key
/// named home, kHelperFailed (and says why).
int unrecord_app_paths(PathScope scope, const std::wstring &home);

/// The App Paths keys that record_app_paths writes (below the scope's hive),
/// so that a journal notes them before they change.
std::vector<std::wstring> app_paths_keys();

#endif
