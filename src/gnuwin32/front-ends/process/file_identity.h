// What tells two names of one file apart from two files.
#ifndef VEK_FRONT_ENDS_FILE_IDENTITY_H
#define VEK_FRONT_ENDS_FILE_IDENTITY_H

#include <optional>
#include <utility>

/// The volume's serial number and the file's index on it.
using FileIdentity = std::pair<unsigned long, unsigned long long>;

/// The identity of the file that path names, whatever its spelling (case,
/// ".\", short form, links); nullopt when it cannot be opened.
std::optional<FileIdentity> file_identity(const char *path);

#endif
