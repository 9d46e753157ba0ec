// The choice of the user directory among its sources, and its trimming: pure
// logic behind getVekUser (shext.cpp), which supplies the real sources.
#ifndef VEK_GNUWIN32_USERDIR_H
#define VEK_GNUWIN32_USERDIR_H

#include <functional>
#include <optional>
#include <string>

/// The sources of the user directory, in the order they are tried. Variables
/// are null when unset; a source function returns std::nullopt if it has no
/// directory.
struct UserDirectorySources {
  const char *vekUser = nullptr;  ///< VEK_USER
  const char *home = nullptr;     ///< HOME
  std::function<std::optional<std::string>()> documents;
  const char *homeDrive = nullptr;  ///< HOMEDRIVE
  const char *homePath = nullptr;   ///< HOMEPATH
  std::function<std::optional<std::string>()> currentDirectory;
};

/// The first source that yields a directory: VEK_USER, then HOME (even when
/// empty), the Documents folder, HOMEDRIVE followed by HOMEPATH when both are
/// set (the current directory is then not tried), the current directory.
/// std::nullopt if no source yields one.
std::optional<std::string> choose_user_directory(const UserDirectorySources &sources);

/// Removes trailing '/' and '\' one at a time, keeping a first character and
/// the separator of a drive root ("D:\"): a separator at the second or third
/// position just after a colon stays.
void trim_user_directory(std::string &dir);

#endif
