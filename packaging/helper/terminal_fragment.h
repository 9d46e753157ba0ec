// The Windows Terminal fragment of one installed version of Vek: a profile
// that runs its Vekterm, in a JSON file of its own in Vek's fragment folder,
// which Windows Terminal reads at its next start.
#ifndef VEK_PACKAGING_HELPER_TERMINAL_FRAGMENT_H
#define VEK_PACKAGING_HELPER_TERMINAL_FRAGMENT_H

#include <string>
#include <string_view>

/// The fragment file's name for version: "Vek-4.6.0.json".
std::string terminal_fragment_file(std::string_view version);

/// The profile's identifier for version in the scope (allUsers or not): the
/// same for every installation of that version in that scope, another for
/// each other version and scope, in the registry form "{xxxxxxxx-...}".
std::string terminal_profile_guid(std::string_view version, bool allUsers);

/// The fragment (UTF-8 JSON, line ends included) for the installation of
/// version at home: one profile, named "Vek VERSION", running
/// home\bin\x64\Vekterm.exe with its icon, starting in the user's home.
std::string terminal_fragment(std::string_view home, std::string_view version, bool allUsers);

/// text as a JSON string, quotes included.
std::string json_string(std::string_view text);

#endif
