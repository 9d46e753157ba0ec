// What the package's custom actions share: the installation's properties,
// its log, and the registry's 64-bit view of the machine.
#ifndef VEK_PACKAGING_MSI_ACTION_SUPPORT_H
#define VEK_PACKAGING_MSI_ACTION_SUPPORT_H

#include <windows.h>

#include <msi.h>

#include <optional>
#include <string>
#include <vector>

/// The value of the property name, or an empty string.
std::wstring msi_property(MSIHANDLE install, const wchar_t *name);

/// Sets the property name; false when Windows Installer refuses.
bool set_msi_property(MSIHANDLE install, const wchar_t *name, const std::wstring &value);

/// Writes text into the installation's log (as an information message).
void log_line(MSIHANDLE install, const std::wstring &text);

/// text cut at each separator (empty pieces dropped).
std::vector<std::wstring> split(const std::wstring &text, wchar_t separator);

/// The string value name of HKEY_LOCAL_MACHINE\key in the 64-bit view;
/// nullopt when it is not there.
std::optional<std::wstring> machine_string(const std::wstring &key, const wchar_t *name);

/// Whether two paths name the same folder as Windows compares names (case
/// aside, a trailing backslash aside).
bool same_path(std::wstring a, std::wstring b);

#endif
