// The entries of a PATH value: adding the installation's bin folder and taking
// it away again, leaving every other character of the value as it was.
#ifndef VEK_PACKAGING_HELPER_PATH_ENTRIES_H
#define VEK_PACKAGING_HELPER_PATH_ENTRIES_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// Whether a PATH entry names the folder wanted: ASCII letters compare
/// case-blind, surrounding double quotes and trailing backslashes are ignored
/// (C:\Vek\bin, "C:\vek\BIN" and C:\Vek\bin\ are one folder); an empty entry
/// names nothing.
bool same_path_entry(std::wstring_view entry, std::wstring_view wanted);

/// Tells whether a PATH entry, as written in the value, is the one looked for.
using EntryTest = std::function<bool(std::wstring_view entry)>;

/// The value with entry inserted before the first entry that goes_before
/// accepts (another installation of Vek: the one just installed comes first
/// among them, every other program's entries keep their place), or else
/// appended as the last entry. Inserted as "entry;", or appended as ";entry"
/// (as "entry;" after a value ending with ';', as "entry" into an empty
/// value), so that without_path_entry gives the value back character for
/// character. nullopt when an entry of the value already names that folder
/// (names_folder; by default same_path_entry), which is then not added twice.
std::optional<std::wstring> with_path_entry(std::wstring_view value, std::wstring_view entry,
                                            const EntryTest &names_folder = {},
                                            const EntryTest &goes_before = {});

/// The value without the last entry that names the folder of entry
/// (names_folder; by default same_path_entry), and without one ';' beside it:
/// the one after it, or before it when it comes last; every other entry and
/// separator stays. nullopt when no entry names that folder.
std::optional<std::wstring> without_path_entry(std::wstring_view value, std::wstring_view entry,
                                               const EntryTest &names_folder = {});

#endif
