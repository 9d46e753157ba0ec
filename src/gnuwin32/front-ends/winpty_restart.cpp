/*
 * Decides from the arguments whether a run is interactive, and describes, without starting
 * anything, the two winpty commands: a version probe and the restart.
 */
#include "winpty_restart.h"

#include <string_view>

namespace {

constexpr char kWinpty[] = "winpty.exe";

}  // namespace

bool restart_is_interactive(int argc, char **argv) {
  bool interactive = true;
  for (int i = 0; i < argc; i++) {
    std::string_view arg = argv[i];
    if (arg == "--ess") {
      interactive = true;
    } else if (arg == "-f" || arg == "-e") {
      interactive = false;
      // If -e comes last, i passes argc and the loop simply ends.
      i++;  // the operand is not examined
    } else if (arg == "--file") {
      // Nothing is skipped here, so "--file --ess" still ends up interactive.
      interactive = false;
    }
  }
  return interactive;
}

Child winpty_probe_child() {
  Child probe;
  probe.program = kWinpty;
  probe.search = ProgramSearch::PathOnly;
  probe.quoteProgram = false;
  probe.fixed = " --version";
  probe.bound = LineBound::Unbounded;
  probe.interpreterForm = false;
  return probe;
}

Child winpty_restart_child(int argc, char **argv) {
  Child restart;
  restart.program = kWinpty;
  restart.search = ProgramSearch::PathOnly;
  // Starts at 0 because argv[0] is the program winpty must run.
  restart.args = argument_list(0, argc, argv);
  restart.bound = LineBound::Unbounded;
  restart.closeWithoutArgs = true;
  return restart;
}
