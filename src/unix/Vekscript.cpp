// Vekscript, the script runner: turns its command line into an argument
// vector for the engine and runs the terminal front-end's AppMain with it in
// this process.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "appmain.h"
#include "guarded_entry.h"
#include "layout.h"
#include "modulename.h"
#include "script_args.h"
#include "script_usage.h"
#include "vekversion.h"
#include "wide_args_check.h"

// Assigned from the plan only after plan_script returns, so the package callback, which runs
// during planning, takes its own flag instead of reading this one.
static int verbose = 0;

void usage(void) { std::fputs(kVekscriptUsage, stdout); }

/// Sets varname to value in the process environment or ends the program
/// (status 1). The text handed to the environment stays allocated.
void Vek_putenv_cpy(char *varname, char *value) {
  // The 2 extra bytes hold the equals sign and the terminator: "A" and "aa" need 1 + 2 + 2 = 5
  // bytes for "A=aa".
  std::size_t size = std::strlen(varname) + std::strlen(value) + 2;
  char *entry = static_cast<char *>(std::malloc(size));
  if (!entry) {
    std::fputs("malloc failure\n", stderr);
    std::exit(1);
  }
  std::snprintf(entry, size, "%s=%s", varname, value);
  // The runtime treats an empty value as a removal, so "NAME=" unsets the variable.
  if (_putenv(entry)) {
    std::fprintf(stderr, "unable to set %s\n", varname);
    std::exit(1);
  }
}

namespace {

constexpr char kPackagesVariable[] = "VEK_DEFAULT_PACKAGES";
constexpr char kLegacyPackages[] = "datasets,utils,grDevices,graphics,stats";

[[noreturn]] void fail(const char *message) {
  std::fputs(message, stderr);
  std::exit(1);
}

void setPackages(const std::string &list) {
  // Local copies supply the writable pointers that Vek_putenv_cpy takes; it formats them into its
  // own buffer, so they may end with this call.
  std::string name = kPackagesVariable, value = list;
  Vek_putenv_cpy(name.data(), value.data());
}

/// The running program's full path.
std::string ownPath() {
  std::optional<std::string> path = running_program_path();
  if (!path)
    fail("installation problem\n");
  return *path;
}

/// Vekterm.exe under VEKHOME, else beside this program.
std::string termFrontEndPath() {
  // An empty VEKHOME counts as unset.
  const char *home = std::getenv("VEKHOME");
  if (home && *home)
    return std::string(home) + "\\" + kArchDir + "\\Vekterm.exe";
  std::string path = ownPath();
  auto slash = path.rfind('\\');
  if (slash == std::string::npos)
    fail("installation problem\n");
  return path.substr(0, slash) + "\\Vekterm.exe";
}

// Precedence runs from the command-line option through VEK_SCRIPT_DEFAULT_PACKAGES, which replaces
// an inherited VEK_DEFAULT_PACKAGES, to the legacy list, which applies only while that variable is
// still unset.
void applyDefaultPackages(bool option_given) {
  if (option_given)
    return;
  if (const char *packages = std::getenv("VEK_SCRIPT_DEFAULT_PACKAGES"))
    setPackages(packages);
  const char *legacy = std::getenv("VEK_SCRIPT_LEGACY");
  if (legacy && std::strcmp(legacy, "yes") == 0 && !std::getenv(kPackagesVariable))
    setPackages(kLegacyPackages);
}

void printVersion() {
  std::printf("Vekscript (Vek) version %s.%s %s (%s-%s-%s r%d)\n", kVekMajor, kVekMinor, kVekStatus,
              kVekYear, kVekMonth, kVekDay, kVekRevision);
}

void reportRunning(const std::vector<std::string> &av) {
  // One pair of quotes encloses the whole command, so arguments containing blanks are not set
  // apart.
  std::fprintf(stderr, "running\n  '%s", av[0].c_str());
  for (std::size_t i = 1; i < av.size(); i++)
    std::fprintf(stderr, " %s", av[i].c_str());
  std::fputs("'\n\n", stderr);
}

int runScript(int argc, char **argv) {
  if (argc <= 1) {
    usage();
    return 1;
  }
  std::vector<std::string> args = split_joined_first({argv + 1, argv + argc});
  std::vector<std::string> av = {termFrontEndPath(), "--no-echo", "--no-restore"};
  // The callback changes the environment while the options are still being read, hence before
  // plan.error is examined; with repeated options the last list stays.
  ScriptPlan plan = plan_script(args, [](const std::string &list, bool verbose_now) {
    setPackages(list);
    if (verbose_now)
      std::fprintf(stderr, "setting '%s=%s'\n", kPackagesVariable, list.c_str());
  });
  if (plan.action == ScriptAction::Help) {
    usage();
    return 0;
  }
  if (plan.action == ScriptAction::Version) {
    printVersion();
    return 0;
  }
  verbose = plan.verbose;
  if (!plan.error.empty())
    fail(plan.error.c_str());
  av.insert(av.end(), plan.engine_args.begin(), plan.engine_args.end());
  // Has to precede AppMain, which runs in this process and shares its environment.
  applyDefaultPackages(plan.default_packages_given);
  if (verbose)
    reportRunning(av);
  // These pointers refer to the strings inside av, so av must not change or go away until AppMain
  // returns. The closing null is left out of the count: five entries give a count of 5 and six
  // pointers.
  std::vector<char *> vector;
  for (auto &entry : av)
    vector.push_back(entry.data());
  vector.push_back(nullptr);
  AppMain(int(av.size()), vector.data());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  return guarded_entry(
      [&] {
        // Runs before any argument is interpreted; a refusal's value becomes the result and
        // runScript is not entered.
        if (std::optional<int> refused = refuse_unpassable_arguments())
          return *refused;
        return runScript(argc, argv);
      },
      "malloc failure\n");
}
