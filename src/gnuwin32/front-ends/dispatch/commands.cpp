// The command path: the command environment, then batch mode or a command of
// the command table started through the runner.
#include "commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "batch.h"
#include "child_line.h"
#include "child_route.h"
#include "cmdenv.h"
#include "cmdtable.h"
#include "command_child.h"
#include "command_suggest.h"
#include "exit_status.h"

namespace {

/// Where a word that names no folder of its own was looked for.
const char *placesSearched(const char *word) {
  if (std::strpbrk(word, "\\/:"))
    return "found where it points";
  // The system leaves the current folder out when NoDefaultCurrentDirectoryInExePath is set.
  return NeedCurrentDirectoryForExePathA(word) ? "found in the current folder or on PATH"
                                               : "found on PATH (the current folder is left out)";
}

/// Writes the command words the user may have meant, as one line; writes
/// nothing if none is near enough.
void suggestCommands(const char *word) {
  Suggestion nearest = nearest_commands(word);
  if (nearest.caseOnly) {
    std::fprintf(stderr, "The command '%.*s' differs from it only in case.\n",
                 static_cast<int>(nearest.words[0].size()), nearest.words[0].data());
    return;
  }
  if (nearest.words.empty())
    return;
  std::fputs(nearest.words.size() == 1 ? "Did you mean " : "Did you mean one of ", stderr);
  for (std::size_t i = 0; i < nearest.words.size(); ++i)
    std::fprintf(stderr, "%s'%.*s'", i ? ", " : "", static_cast<int>(nearest.words[i].size()),
                 nearest.words[i].data());
  std::fputs("?\n", stderr);
}

/// The word is neither in the table nor a program: said here rather than by
/// the interpreter, which would look in places the search leaves out.
int reportUnknownWord(const char *word, const char *name) {
  std::fprintf(stderr, "%s: '%s' is neither a command nor a program %s\n", name, word,
               placesSearched(word));
  suggestCommands(word);
  std::fprintf(stderr, "Run '%s --help' for the list of commands.\n", name);
  return kRunNotStarted;
}

int runTableCommand(int cmdarg, int argc, char **argv, const char *name, OwnedHome home) {
  const char *word = argv[cmdarg];
  bool hasArguments = argc > cmdarg + 1;
  if (std::strcmp(word, "texify") == 0 && !hasArguments) {
    home.reset();
    std::fprintf(stderr, "\nUsage: %s texify [options] filename\n", name);
    return kTexifyUsage;
  }
  Child child = command_child(word, home.get(), argument_list(cmdarg + 1, argc, argv));
  home.reset();
  StartPlan plan = plan_child(child);
  if (std::optional<int> status = stop_before_start(plan))
    return *status;
  if (plan.route == StartRoute::NotFound && child.search == ProgramSearch::CommandWord)
    return reportUnknownWord(word, name);
  return execute(plan);
}

}  // namespace

int run_command(int cmdarg, int argc, char **argv, const char *name, OwnedHome home) {
  set_home_environment(home.get());
  if (std::strcmp(argv[cmdarg], "BATCH") == 0)
    return run_batch(cmdarg, argc, argv, name, std::move(home));
  if (int status = set_command_environment(home.get()))
    return status;
  return runTableCommand(cmdarg, argc, argv, name, std::move(home));
}
