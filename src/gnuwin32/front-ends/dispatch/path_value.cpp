/*
 * Builds the PATH value, calling shortForm at most once and giving std::nullopt when no home
 * without a ';' can be had.
 */
#include "path_value.h"

std::optional<std::string> commands_path_value(
    std::string_view home, std::string_view archDir, std::string_view oldPath,
    const std::function<std::optional<std::string>()> &shortForm) {
  std::string dir(home);
  if (dir.find(';') != std::string::npos) {
    std::optional<std::string> shorter = shortForm();
    if (!shorter || shorter->find(';') != std::string::npos)
      return std::nullopt;
    dir = *shorter;
  }
  // An empty oldPath leaves a trailing ';'.
  return dir + "\\" + std::string(archDir) + ";" + std::string(oldPath);
}
