// What a path names: whether it is a file or a folder, and what tells two
// names of one file apart from two files. The programs give paths in UTF-8,
// the installer's helper in UTF-16; both are asked about at any length.
#ifndef VEK_FRONT_ENDS_FILE_IDENTITY_H
#define VEK_FRONT_ENDS_FILE_IDENTITY_H

#include <optional>
#include <string>
#include <utility>

/// True if path names a file, not a folder. A path too long for the narrow
/// file functions is asked about in its "\\?\" form, so a file there is found
/// (and a start from it then reported as too long) rather than taken for
/// missing.
bool is_file(const std::string &path);
bool is_file(const std::wstring &path);

/// True if path names a folder (at any length, as is_file).
bool is_folder(const std::string &path);
bool is_folder(const std::wstring &path);

/// True if path names anything at all: a file, a folder, a link.
bool path_exists(const std::wstring &path);

/// The volume's serial number and the file's index on it.
using FileIdentity = std::pair<unsigned long, unsigned long long>;

/// The identity of the file or folder that path names, whatever its spelling
/// (case, ".\", short form, another drive letter, links); std::nullopt if it
/// cannot be opened, or if its file system gives it no index (which would
/// make every such file look like every other).
std::optional<FileIdentity> file_identity(const char *path);
std::optional<FileIdentity> file_identity(const std::wstring &path);

#endif
