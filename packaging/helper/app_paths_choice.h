// Which installation of Vek the system's App Paths name for Vek.exe and
// Vekscript.exe (so that Win+R and `start Vek` find Vek without PATH): the
// version installed last, and when it is uninstalled the newest that remains.
#ifndef VEK_PACKAGING_HELPER_APP_PATHS_CHOICE_H
#define VEK_PACKAGING_HELPER_APP_PATHS_CHOICE_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vekfe_version.h"

/// The programs recorded under App Paths, each the dispatcher at the top of
/// an installation's bin folder.
inline constexpr std::string_view kAppPathPrograms[] = {"Vek.exe", "Vekscript.exe"};

/// home\bin\program: what App Paths name for program of the installation at
/// home.
std::string app_path_target(std::string_view home, std::string_view program);

/// True when value (an App Paths key's default value: a path, perhaps in
/// quotes, with / or \) names home\bin\program, compared without regard to
/// case.
bool app_path_names(std::string_view value, std::string_view home, std::string_view program);

/// What a key's value (a path, perhaps in quotes) names, as an install
/// decides on it: whether that file is there, and whether it is the
/// dispatcher of an installation of Vek (its folder holds x64\Vek.exe).
/// is_there asks the system whether a path (UTF-8) names a file.
struct AppPathFacts {
  bool exists = false;
  bool isVek = false;
};
AppPathFacts app_path_facts(std::string_view value,
                            const std::function<bool(const std::string &)> &is_there);

enum class AppPathChange {
  Keep,    ///< leave the key as it is
  Write,   ///< set its default value to the plan's value
  Remove,  ///< remove its default value, and the key when nothing else is left in it
};

struct AppPathPlan {
  AppPathChange change = AppPathChange::Keep;
  std::string value;  ///< for Write
};

/// On installing home: name its program unless the key names a program that
/// is no installation's of Vek (currentIsVek false: the user's own, kept);
/// a key that names a missing file is taken over.
AppPathPlan app_path_on_install(const std::optional<std::string> &current, bool currentIsVek,
                                bool currentExists, std::string_view home,
                                std::string_view program);

/// On uninstalling home: when the key names its program, name the newest of
/// the remaining installations whose program is there (remaining: the
/// scope's records, homeFound meaning home\bin\program is there; home's own
/// record is passed over), or remove the value; otherwise keep it.
AppPathPlan app_path_on_uninstall(const std::optional<std::string> &current, std::string_view home,
                                  std::string_view program,
                                  const std::vector<VersionRecord> &remaining);

#endif
