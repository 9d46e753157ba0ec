// What a path names: whether it is a file, and what tells two names of one
// file apart from two files.
#ifndef VEK_FRONT_ENDS_FILE_IDENTITY_H
#define VEK_FRONT_ENDS_FILE_IDENTITY_H

#include <optional>
#include <string>
#include <utility>

/// True if path (UTF-8) names a file, not a folder. A path too long for the
/// narrow file functions is asked about in its "\\?\" form, so a file there
/// is found (and a start from it then reported as too long) rather than taken
/// for missing.
bool is_file(const std::string &path);

/// The volume's serial number and the file's index on it.
using FileIdentity = std::pair<unsigned long, unsigned long long>;

/// The identity of the file that path names, whatever its spelling (case,
/// ".\", short form, links); std::nullopt if it cannot be opened.
std::optional<FileIdentity> file_identity(const char *path);

#endif
