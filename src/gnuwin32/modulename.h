// The running program's own path, as the narrow (process code page) calls see it.
#ifndef VEK_GNUWIN32_MODULENAME_H
#define VEK_GNUWIN32_MODULENAME_H

#include <optional>
#include <string>

/// The full path of the running program, read into a buffer that starts at one
/// byte and doubles until the name fits; std::nullopt if the system gives none
/// or memory runs out.
std::optional<std::string> running_program_path();

#endif
