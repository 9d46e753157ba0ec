// The command path: the command environment, then batch mode or a command of
// the command table run through the run helper.
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "batch.h"
#include "cmdenv.h"
#include "cmdline.h"
#include "cmdtable.h"
#include "runcmd.h"
#include "vekhome.h"

namespace {

/// Without arguments no closing quote ends the line, and the interpreter then
/// takes the last quote of the command itself for the closing one: the quoted
/// program path of ""H/bin/x64/Vekterm.exe" -e ... would run on to the end of
/// the line and name no program. So a start that holds quotes of its own still
/// gets the closing quote; one without ("make, "sh tool.sh) needs none.
bool needsClosingQuote(std::string_view start) {
  return start.size() > 1 && start.find('"', 1) != std::string_view::npos;
}

int runTableCommand(int cmdarg, int argc, char **argv, const char *name, char *home) {
  const char *word = argv[cmdarg];
  bool hasArguments = argc > cmdarg + 1;
  if (std::strcmp(word, "texify") == 0 && !hasArguments) {
    freeVEKHOME(home);
    std::fprintf(stderr, "\nUsage: %s texify [options] filename\n", name);
    return 1;
  }
  CommandStart start = command_start(word, home);
  freeVEKHOME(home);
  CommandLine cmd;
  if (!cmd.start(start.text) || !cmd.append_arguments(start.separator, cmdarg + 1, argc, argv))
    return report_line_too_long();
  if (!hasArguments && needsClosingQuote(start.text))
    cmd.append("\"");
  return run_command_line(cmd.text(), start.kind);
}

}  // namespace

int run_command(int cmdarg, int argc, char **argv, const char *name, char *home) {
  set_home_environment(home);
  if (std::strcmp(argv[cmdarg], "BATCH") == 0)
    return run_batch(cmdarg, argc, argv, name, home);
  if (int status = set_command_environment(home)) {
    freeVEKHOME(home);
    return status;
  }
  return runTableCommand(cmdarg, argc, argv, name, home);
}
