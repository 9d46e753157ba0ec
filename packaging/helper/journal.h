// The installer's and the uninstaller's journal in the installation folder
// (journal_format.h): written before the first change and flushed to disk,
// so that a run cut short (End task, a log-off, a power cut, a time-out) is
// taken back or finished by the next run of either.
#ifndef VEK_PACKAGING_HELPER_JOURNAL_H
#define VEK_PACKAGING_HELPER_JOURNAL_H

#include <string>
#include <vector>

/// The journals' and the set-aside files' names in the installation folder.
inline constexpr wchar_t kInstallJournalName[] = L"Setup.journal";
inline constexpr wchar_t kUninstallJournalName[] = L"Uninstall.journal";
inline constexpr wchar_t kAsideFolderName[] = L"Setup.aside";
/// What the installer writes each file as, before it is renamed into place.
inline constexpr wchar_t kPlacingSuffix[] = L".vek~";

/// Before an installation into folder (made, with the folders above it, from
/// made down, when made is not empty): notes what is there now of what it
/// will change (the files of the new manifest and the uninstaller's, set
/// aside in the folder when their bytes differ; the registry keys, whole, and
/// whether the parents were there; the PATH value of hive; the shortcuts),
/// then puts the journal in place. kHelperDone, or kHelperFailed with nothing
/// changed.
int begin_install_journal(const std::wstring &folder, const std::wstring &hive,
                          const std::wstring &newManifest, const std::wstring &made,
                          const std::vector<std::wstring> &keys,
                          const std::vector<std::wstring> &parents,
                          const std::vector<std::wstring> &links);

/// Renames each file that the installation wrote under its placing name into
/// place (the uninstaller's two first); a configuration file (etc\) that the
/// user edited is left as it is, never opened for writing, and the new default
/// goes beside it as NAME.new. kHelperDone or kHelperFailed.
int place_installed_files(const std::wstring &folder, const std::wstring &newManifest);

/// The installation went through: its journal goes, then what it set aside.
int end_install_journal(const std::wstring &folder);

/// Finishes what an earlier run left unfinished in folder, and says so: an
/// installation is taken back to what was there before; with withUninstall
/// (the installer's "all"), an uninstall that had removed the list of installed files
/// is finished, one that had not is left to this installation to take the
/// place of. kHelperDone when something was found, kHelperNotDone when
/// nothing was, kHelperFailed when it could not be done (the journal stays,
/// for the next run).
int recover_journal(const std::wstring &folder, bool withUninstall);

/// Before an uninstall: puts the uninstall's journal in place with the named
/// values (NAME=VALUE), unless one is there already (an uninstall cut short,
/// whose values stand). kHelperDone, kHelperNotDone when one was there, or
/// kHelperFailed.
int begin_uninstall_journal(const std::wstring &folder, const std::wstring &hive,
                            const std::wstring &made, const std::vector<std::wstring> &notes);

/// At the end of an uninstall: the folders it made (made, the topmost,
/// holding folder), when they hold nothing but the uninstall's journal, leave
/// their place with it in one rename and go (kHelperDone); otherwise the
/// journal alone goes (kHelperNotDone), and the folders are the
/// uninstaller's to remove. kHelperFailed when the journal cannot go.
int clear_uninstall_journal(const std::wstring &folder, const std::wstring &made);

/// Says the named value of the uninstall's journal (empty when none).
/// kHelperDone, or kHelperNotDone when there is no journal.
int say_uninstall_note(const std::wstring &folder, const std::wstring &name);

#endif
