// The installation's files as the manifest (manifest.h) lists them: whether
// a folder holds files that are not an installation's, whether any is in use,
// the record written at install, and the removal that keeps what changed.
#pragma once

#include <string>

/// The installation's own files beside the tree, which the manifest lists too.
inline constexpr wchar_t kManifestName[] = L"Uninstall.sha256";
inline constexpr wchar_t kLauncherName[] = L"Uninstall.exe";
inline constexpr wchar_t kUninstallerName[] = L"Uninstall.dat";

/// Says which files of the new manifest (and the uninstaller's files) are in
/// folder without being, unchanged, files of the installation recorded there
/// (its Uninstall.sha256). kHelperDone when there are none, kHelperNotDone
/// when there are, kHelperFailed when the new manifest cannot be read.
int find_foreign_files(const std::wstring &folder, const std::wstring &newManifest);

/// Says which files of the manifest that are in folder a program holds open
/// (a running program holds its .exe and .dll files): each is tried for
/// writing with no sharing, which changes nothing. kHelperDone when none is,
/// kHelperNotDone when some are, kHelperFailed when the manifest is unreadable.
int find_files_in_use(const std::wstring &folder, const std::wstring &manifest);

/// Writes folder\Uninstall.sha256: the new manifest's entries and the sums of
/// the uninstaller's two files as they are now. Prints the installation's size
/// in KiB, all its files and the manifest counted. kHelperDone or kHelperFailed.
int record_installation(const std::wstring &folder, const std::wstring &newManifest);

/// Removes each file that folder\Uninstall.sha256 lists and that is still as
/// it was installed, says which it kept (changed since) or could not remove,
/// then removes the manifest itself and the emptied folders. kHelperDone when
/// nothing was kept, kHelperNotDone when something was, kHelperNoManifest when
/// there is no readable manifest (nothing is removed).
int remove_installation(const std::wstring &folder);
