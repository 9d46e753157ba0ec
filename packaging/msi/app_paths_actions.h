// The machine's App Paths of Vek.exe and Vekscript.exe under the package: its
// component names this version's programs on installing and takes its values
// back on removal, whatever they name by then; these plans make the result
// follow the installer's rule (the version installed last is named, its
// removal names the newest version still installed, a key that names another
// program stays).
#ifndef VEK_PACKAGING_MSI_APP_PATHS_ACTIONS_H
#define VEK_PACKAGING_MSI_APP_PATHS_ACTIONS_H

#include <string>

/// What the App Paths must hold once the component has written this
/// installation's values (home: its folder): a key that named a program that
/// is no installation's of Vek is written back as it was. Lines for
/// WriteAppPaths; empty when the component's values stand.
std::wstring app_paths_after_install(const std::wstring &home);

/// What the App Paths must hold once the component's values are removed: a
/// key that named home's program names the newest other version that the
/// machine's records (Software\Tarquel\Vek64) hold and whose program is
/// there, or loses its value (and goes when nothing else is in it); a key
/// that names another program (another installation's, anybody's) is
/// written back as it was. Lines for WriteAppPaths.
std::wstring app_paths_after_removal(const std::wstring &home);

#endif
