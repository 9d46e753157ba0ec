// What the architecture dispatcher decides from its arguments and its name,
// and the command line it builds for the program of the architecture directory.
#ifndef VEK_FRONT_ENDS_VEKFE_LINE_H
#define VEK_FRONT_ENDS_VEKFE_LINE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "child_line.h"
#include "exit_status.h"

/// The longest architecture name kept: a longer one is cut to it.
inline constexpr std::size_t kFeArchLimit = 9;
/// The architecture used unless "--arch" or VEK_ARCH says otherwise.
inline constexpr char kFeDefaultArch[] = "x64";

enum class FeAction {
  Run,         ///< build the line and run it
  Usage,       ///< print the usage text, exit 0
  BadArch,     ///< "--arch" with a value outside the list, exit kFeBadArch
  BadVekArch,  ///< VEK_ARCH names no architecture folder, exit kFeBadArch
};

struct FeOptions {
  FeAction action = FeAction::Run;
  std::string arch = kFeDefaultArch;  ///< at most kFeArchLimit characters
  int cmdarg = 1;                     ///< first argument passed on
};

/// Reads "--help" and "--arch n" (only as the first argument, exactly so
/// written) and otherwise the architecture from vekArch, the value of VEK_ARCH
/// or null. A leading separator (the "/" of "/x64" that the command
/// environment sets) or blank is dropped and what remains is cut to kFeArchLimit
/// characters; a set but empty value counts as unset. BadVekArch when the rest
/// holds a separator, or is empty, "." or "..": such a value would lead out of
/// the bin folder's architecture folders or back to the dispatcher itself.
FeOptions parse_fe_options(int argc, char **argv, const char *vekArch);

/// The program of the architecture folder arch below home:
/// home\bin\arch\Vekscript.exe when script, else home\bin\arch\Vek.exe.
std::string fe_program_path(std::string_view home, std::string_view arch, bool script);

/// The report, line ends included, for an architecture that this home lacks:
/// what is missing (its folder, or the program in it), then the architecture
/// folders of bin that hold the program (installed, listed as given), or that
/// none does.
std::string arch_not_installed_message(std::string_view arch, std::string_view missing,
                                       const std::vector<std::string> &installed, bool script);

/// True when the program name ends with "Vekscript.exe" or "Vekscript",
/// compared without regard to case: the target is then the script runner,
/// otherwise the main program.
bool names_script_runner(std::string_view program);

/// The child that starts the program of the architecture directory below home
/// (Vekscript.exe when script, else Vek.exe) with argv[cmdarg] to
/// argv[argc - 1] passed on, under the bound of kWholeLineLimit characters.
Child fe_child(std::string_view home, std::string_view arch, bool script, int cmdarg, int argc,
               char **argv);

#endif
