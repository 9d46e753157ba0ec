// The installed versions as the registry records them, for "-V:TAG": read
// only on that route, through registry functions fetched then (from
// kernelbase, which every process has loaded), so that the dispatcher imports
// nothing more at start.
#ifndef VEK_FRONT_ENDS_VEKFE_VERSION_RECORDS_H
#define VEK_FRONT_ENDS_VEKFE_VERSION_RECORDS_H

#include <optional>
#include <string>
#include <vector>

#include "vekfe_version.h"

/// The version keys below Software\Tarquel\Vek64 of the current user, then of
/// the machine, each with its "InstallPath" and whether that folder is there.
/// A key that is missing or cannot be read adds nothing.
std::vector<VersionRecord> read_version_records();

/// The home of the installed version that tag chooses (choose_version) for
/// the program of arch (script: the script runner), noted in the trace; when
/// it chooses none that can start, writes the report to standard error and
/// gives std::nullopt.
std::optional<std::string> chosen_version_home(const std::string &tag, const std::string &arch,
                                               bool script);

#endif
