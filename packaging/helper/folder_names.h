// The installation folder as the user gave it (/D= or the folder page), read
// as text: what no folder's name can be, and the one plain spelling of it
// that the system's own path functions then complete.
#ifndef VEK_PACKAGING_HELPER_FOLDER_NAMES_H
#define VEK_PACKAGING_HELPER_FOLDER_NAMES_H

#include <optional>
#include <string>
#include <string_view>

/// Why name cannot be an installation folder, before the system is asked:
/// empty, forward slashes, not a full path (a drive and a backslash, or a
/// \\server\share), characters no file name holds, or an option of the
/// installer (" /CurrentUser"...) that a /D= not given last swallowed.
/// nullopt when none of these.
std::optional<std::wstring> folder_name_problem(std::wstring_view name);

/// The name without a \\?\ (or \\?\UNC\) prefix, doubled backslashes and
/// trailing backslashes: C:\Tools\\Vek\ and \\?\C:\Tools\Vek are C:\Tools\Vek.
std::wstring plain_folder_name(std::wstring_view name);

#endif
