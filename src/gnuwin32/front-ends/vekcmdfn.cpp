// Entry of the command dispatcher: usage, help and the terminal hand-off.
#include "vekcmdfn.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "child_line.h"
#include "child_route.h"
#include "child_trace.h"
#include "cmdtable.h"
#include "commands.h"
#include "exit_status.h"
#include "home_lookup.h"
#include "layout.h"

namespace {

constexpr std::array<std::string_view, 4> kCommandSuffixes = {"Vekcmd", "vekcmd", "Vekcmd.exe",
                                                              "vekcmd.exe"};

const char *invocationName(const char *program) {
  for (auto suffix : kCommandSuffixes)
    if (std::string_view(program).ends_with(suffix))
      return "Vekcmd";
  return "Vek CMD";
}

void printUsage(const char *name) {
  std::fprintf(stderr, "%s%s%s", "Usage: ", name, " command args\n\n");
  vekcmdusage(name);
}

std::string programPath(const char *home, const char *program) {
  return std::string(home) + "/" + kArchDir + "/" + program;
}

/// "Vek -h": the terminal front-end's own help, then the command list.
int frontEndHelp(OwnedHome home, const char *name) {
  // The outer pair of quotes, as on every other line: the interpreter's rule
  // would otherwise take the program path's own quotes away.
  Child help;
  help.program = programPath(home.get(), "Vekterm.exe");
  help.fixed = " --help";
  help.closeWithoutArgs = true;
  home.reset();
  StartPlan plan = plan_child(help);
  if (refused_for_bound(plan))
    return stop_before_start(plan).value_or(kLineTooLong);
  if (!stop_before_start(plan))
    execute(plan);  // its status is not the dispatcher's: the list follows
  std::fputs("\n\nOr: Vek CMD command args\n\n", stderr);
  vekcmdusage(name);
  return kSucceeded;
}

/// No command word: print the home for "VEKHOME", else run Vekterm with every
/// argument passed on unchanged.
int terminalHandOff(int argc, char **argv, OwnedHome home) {
  if (argc > 1 && std::strcmp(argv[1], "VEKHOME") == 0) {
    std::fputs(home.get(), stdout);
    return kSucceeded;
  }
  Child vekterm;
  vekterm.program = programPath(home.get(), "Vekterm.exe");
  vekterm.args = argument_list(1, argc, argv);
  home.reset();
  return start_child(vekterm);
}

bool isHelpWord(const char *word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

}  // namespace

void vekcmdusage(const char *name) {
  std::fputs(command_list_text().c_str(), stderr);
  std::fprintf(stderr, "\n%s%s%s%s", "Use\n  ", name, " command --help\n",
               "for usage information for each command.\n\n");
}

int vekcmdfn(int cmdarg, int argc, char **argv) {
  OwnedHome home = take_home(3);
  if (!home)
    Vek_Suicide("Invalid VEK_HOME");
  const char *name = invocationName(argv[0]);
  if (argc <= cmdarg) {
    printUsage(name);
    return kSucceeded;
  }
  if (cmdarg > 0 && argc == cmdarg + 1 && isHelpWord(argv[cmdarg])) {
    if (cmdarg > 1 || (cmdarg == 1 && std::strcmp(name, "Vekcmd") == 0)) {
      printUsage(name);
      return kSucceeded;
    }
    return frontEndHelp(std::move(home), name);
  }
  if (cmdarg == 0)
    return terminalHandOff(argc, argv, std::move(home));
  return run_command(cmdarg, argc, argv, name, std::move(home));
}
