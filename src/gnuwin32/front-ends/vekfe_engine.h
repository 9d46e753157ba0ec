// What the architecture dispatcher checks before it starts a program that
// loads the engine: that the engine's libraries are in the architecture
// folder. The system's loader would end such a program before its first
// line with a bare status (0xC0000135), and under a console nothing said why.
#ifndef VEK_FRONT_ENDS_VEKFE_ENGINE_H
#define VEK_FRONT_ENDS_VEKFE_ENGINE_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// The libraries that Vekterm and Vekscript import when they load, from their
/// own folder: the engine and its GUI toolkit.
inline constexpr std::array<std::string_view, 2> kEngineLibraries = {"Vek.dll", "Vekgraphapp.dll"};

/// True when the program of the architecture folder, started with argv[cmdarg]
/// to argv[argc - 1], loads the engine: the script runner always; the main
/// program when it hands over to Vekterm, that is when no passed-on argument
/// is "CMD" (a command may run another program, and the command dispatcher
/// decides which).
bool fe_target_loads_engine(bool script, int cmdarg, int argc, char **argv);

/// Each engine library's path in the architecture folder arch below home:
/// home\bin\arch\Vek.dll, then home\bin\arch\Vekgraphapp.dll.
std::vector<std::string> engine_library_paths(std::string_view home, std::string_view arch);

/// The report, line ends included, for the engine libraries that are missing
/// (at least one): each one by its path, what cannot run without it, and what
/// puts it back.
std::string engine_missing_message(std::string_view target,
                                   const std::vector<std::string> &missing);

#endif
