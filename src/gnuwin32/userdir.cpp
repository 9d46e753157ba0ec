/*
 * Chooses the first directory offered, calling a source function only when the sources before it
 * gave none, and as a separate step trims a directory in place.
 */
#include "userdir.h"

#include "path_separator.h"

std::optional<std::string> choose_user_directory(const UserDirectorySources &sources) {
  if (sources.vekUser)
    return sources.vekUser;
  if (sources.home)
    return sources.home;
  if (sources.documents)
    if (auto documents = sources.documents())
      return documents;
  if (sources.homeDrive && sources.homePath)
    return std::string(sources.homeDrive) + sources.homePath;
  if (sources.currentDirectory)
    return sources.currentDirectory();
  return std::nullopt;
}

void trim_user_directory(std::string &dir) {
  while (dir.size() > 1 && is_path_separator(dir.back())) {
    std::size_t last = dir.size() - 1;
    // For "D:\\" last is 3 and one separator goes; then last is 2, after the colon, and the loop
    // stops.
    if ((last == 1 || last == 2) && dir[last - 1] == ':')
      break;
    dir.pop_back();
  }
}
