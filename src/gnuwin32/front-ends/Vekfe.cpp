// Vekfe: installed as Vek.exe and Vekscript.exe at the top of the bin
// directory, it runs the program of the same name in the architecture
// directory with its remaining arguments and ends with that program's status.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_route.h"
#include "child_trace.h"
#include "exit_status.h"
#include "file_identity.h"
#include "guarded_entry.h"
#include "home_lookup.h"
#include "modulename.h"
#include "vekfe_engine.h"
#include "vekfe_line.h"
#include "vekfe_version.h"
#include "vekfe_version_records.h"
#include "wide_args_check.h"

namespace {

/// Writes the usage text for program name name to standard error; the
/// architecture shown is the one in force before any option changed it.
void Usage(const char *name, const char *arch) {
  std::fprintf(stderr, "Usage: %s [command args]\n\n", name);
  std::fputs(
      "where 'command args' can be\n\n"
      "  --arch n   for n=i386, x64, 32 or 64\n"
      "  any other arguments listed by ",
      stderr);
  std::fprintf(stderr, "%s --arch %s --help\n", name, arch);
}

/// The folders of home's bin that hold the program (Vekscript.exe when
/// script, else Vek.exe), sorted by name.
std::vector<std::string> installedArchitectures(const std::string &home, bool script) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE first = FindFirstFileA((home + "\\bin\\*").c_str(), &entry);
  if (first == INVALID_HANDLE_VALUE)
    return found;
  std::unique_ptr<void, decltype(&FindClose)> search(first, &FindClose);
  do {
    std::string name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
        is_file(fe_program_path(home, name, script)))
      found.push_back(name);
  } while (FindNextFileA(search.get(), &entry));
  std::sort(found.begin(), found.end());
  return found;
}

/// When the architecture's folder or program is not there: names what is
/// missing and what this home has, and gives the status of a program that
/// cannot be started. Returns std::nullopt if target is there.
std::optional<int> refuseMissing(const std::string &home, const std::string &arch,
                                 const std::string &target, bool script) {
  if (is_file(target))
    return std::nullopt;
  std::string folder = home + "\\bin\\" + arch;
  std::fputs(arch_not_installed_message(arch, is_folder(folder) ? target : folder,
                                        installedArchitectures(home, script), script)
                 .c_str(),
             stderr);
  return kRunNotStarted;
}

/// When target is this program's own file under another name (a link, or a
/// folder name that the system folds away), which would start the next copy,
/// and so on without end: says so and gives the refusal's status. Nothing
/// when target is another program.
std::optional<int> refuseToStartItself(const std::string &target) {
  std::optional<std::string> self = running_program_path();
  if (!self)
    return std::nullopt;
  std::optional<FileIdentity> own = file_identity(self->c_str());
  if (!own || own != file_identity(target.c_str()))
    return std::nullopt;
  std::fprintf(stderr, "not started: %s is this program itself\n", target.c_str());
  return kFeStartsItself;
}

/// When the target loads the engine and one of the engine's libraries is not
/// in its folder: names each missing one and what helps, and gives the
/// refusal's status. Nothing when they are there, or the target does not load
/// the engine. A look at each file, as for the target itself: the loader
/// would end the target with 0xC0000135 and no word on a console.
std::optional<int> refuseMissingEngine(const std::string &home, const std::string &arch,
                                       const std::string &target, bool loadsEngine) {
  if (!loadsEngine)
    return std::nullopt;
  std::vector<std::string> missing;
  for (std::string &library : engine_library_paths(home, arch))
    if (!is_file(library))
      missing.push_back(std::move(library));
  if (missing.empty())
    return std::nullopt;
  std::fputs(engine_missing_message(target, missing).c_str(), stderr);
  return kFeEngineMissing;
}

/// The home to start from: the installed version that "-V:TAG" chooses, or
/// this program's own. std::nullopt, the report written and the status in
/// status, when there is none.
std::optional<std::string> homeToStart(const VersionRequest &version, const FeOptions &options,
                                       bool script, int &status) {
  if (version) {
    status = kFeNoSuchVersion;
    return chosen_version_home(version.tag(), options.arch, script);
  }
  OwnedHome home = take_home(2);
  if (!home) {
    std::fputs("Invalid VEK_HOME\n", stderr);
    status = kFeNoHome;
    return std::nullopt;
  }
  return std::string(home.get());
}

/// The dispatcher's run; returns its exit status.
int dispatch(int argc, char **argv) {
  if (std::optional<int> refused = refuse_unpassable_arguments())
    return *refused;  // before anything is read
  // "-V:TAG" first chooses an installed version: what follows is read as if
  // it came first.
  VersionRequest version(argc, argv);
  if (version) {
    argc = version.argc();
    argv = version.argv();
  }
  FeOptions options = parse_fe_options(argc, argv, std::getenv("VEK_ARCH"));
  if (options.action == FeAction::Usage) {
    Usage(argv[0], kFeDefaultArch);
    return kSucceeded;
  }
  if (options.action == FeAction::BadArch) {
    std::fputs("valid values for --arch are i386, x64, 32, 64\n", stderr);
    return kFeBadArch;
  }
  if (options.action == FeAction::BadVekArch) {
    std::fprintf(stderr, "VEK_ARCH=%s names no architecture folder (such as /x64)\n",
                 std::getenv("VEK_ARCH"));
    return kFeBadArch;
  }
  const char *name = argc > 0 ? argv[0] : "";
  bool script = names_script_runner(name);
  int refusal = 0;
  std::optional<std::string> chosenHome = homeToStart(version, options, script, refusal);
  if (!chosenHome)
    return refusal;
  std::string homeText = *chosenHome;
  Child child = fe_child(homeText, options.arch, script, options.cmdarg, argc, argv);
  StartPlan plan = plan_child(child);
  if (refused_for_bound(plan))
    return stop_before_start(plan).value_or(kLineTooLong);
  std::string target = fe_program_path(homeText, options.arch, script);
  if (std::optional<int> refused = refuseMissing(homeText, options.arch, target, script))
    return *refused;
  if (std::optional<int> refused = refuseToStartItself(target))
    return *refused;
  bool loadsEngine = fe_target_loads_engine(script, options.cmdarg, argc, argv);
  if (std::optional<int> refused = refuseMissingEngine(homeText, options.arch, target, loadsEngine))
    return *refused;
  // Not system(): cmd.exe would expand %NAME% and act on & | < > in the
  // arguments, and refuses lines over 8,191 characters. The runner leaves
  // Ctrl-C to the child on every route, the script runner's and CMD's too.
  if (std::optional<int> status = stop_before_start(plan))
    return *status;
  return execute(plan);
}

}  // namespace

int main(int argc, char **argv) {
  return guarded_entry([&] { return dispatch(argc, argv); });
}
