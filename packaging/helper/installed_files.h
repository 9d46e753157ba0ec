// The installation's files as the manifest (manifest.h) lists them: whether
// a folder holds files that are not an installation's, whether any is in use,
// the record written at install, and the removal that keeps what changed.
#ifndef VEK_PACKAGING_HELPER_INSTALLED_FILES_H
#define VEK_PACKAGING_HELPER_INSTALLED_FILES_H

#include <optional>
#include <string>
#include <vector>

#include "manifest.h"

/// The installation's own files beside the tree, which the manifest lists too.
inline constexpr wchar_t kManifestName[] = L"Uninstall.sha256";
inline constexpr wchar_t kLauncherName[] = L"Uninstall.exe";
inline constexpr wchar_t kUninstallerName[] = L"Uninstall.dat";

/// The file's SHA-256 in lowercase hex; nullopt when it cannot be read.
std::optional<std::string> file_sha256(const std::wstring &path);

/// The entries of the list of files at path; nullopt when it cannot be read
/// or is not such a list.
std::optional<std::vector<ManifestEntry>> read_file_list(const std::wstring &path);

/// Says which files of the new manifest (and the uninstaller's files) are in
/// folder without being, unchanged, files of the installation recorded there
/// (its Uninstall.sha256; an unreadable one counts among them). kHelperDone
/// when there are none, kHelperNotDone when there are, kHelperUnreadable (and
/// says why) when that Uninstall.sha256 is there but could not be read (another
/// program holds it open), kHelperFailed when the new manifest cannot be read.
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
/// it was installed (never through a junction or link, read-only or not),
/// but the uninstaller's Uninstall.exe and Uninstall.dat, says which it kept
/// (changed since) or could not remove, then the emptied folders. The list
/// itself stays, for a run that does it again; the uninstaller removes it
/// with its own files, last. kHelperDone when nothing was kept,
/// kHelperNotDone when changed files were, kHelperNotRemoved when unchanged
/// ones could not be removed, kHelperNoManifest when there is no readable
/// manifest (nothing is removed).
int remove_installation(const std::wstring &folder);

/// Whether folder\Uninstall.sha256 can be read: kHelperDone, kHelperNoManifest
/// when it is missing, kHelperUnreadable when it is there but could not be read
/// (held open by another program: says "could not be read") or is not a list
/// of installed files (edited, emptied: says "unreadable").
int check_installed_list(const std::wstring &folder);

#endif
