// The entries of a PATH value: adding the installation's bin folder and taking
// it away again, leaving every other character of the value as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Whether a PATH entry names the folder wanted: ASCII letters compare
/// case-blind, surrounding double quotes and trailing backslashes are ignored
/// (C:\Vek\bin, "C:\vek\BIN" and C:\Vek\bin\ are one folder); an empty entry
/// names nothing.
bool same_path_entry(std::wstring_view entry, std::wstring_view wanted);

/// The value with entry appended as its last entry, after a ';' unless the
/// value is empty or already ends with one; nullopt when an entry of the value
/// already names that folder (same_path_entry), which is then not added twice.
std::optional<std::wstring> with_path_entry(std::wstring_view value, std::wstring_view entry);

/// The value without the last entry that names the folder of entry, and
/// without one ';' beside it (the one before it, or after it when it comes
/// first); every other entry and separator stays. nullopt when no entry
/// names that folder.
std::optional<std::wstring> without_path_entry(std::wstring_view value, std::wstring_view entry);
