// The commands' PATH: the installation's architecture folder in front of the
// old value. Pure: the caller asks the system for the home's short form.
#ifndef VEK_FRONT_ENDS_PATH_VALUE_H
#define VEK_FRONT_ENDS_PATH_VALUE_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// home + "\\" + archDir + ";" + oldPath. A ';' in the home would split that
/// first entry (leaving the architecture folder out and a folder relative to
/// the current one first), so such a home is written in its short form, which
/// shortForm gives (asked only then); std::nullopt when it has none, or one
/// that still holds a ';'.
std::optional<std::string> commands_path_value(
    std::string_view home, std::string_view archDir, std::string_view oldPath,
    const std::function<std::optional<std::string>()> &shortForm);

#endif
