// Vekfe: installed as Vek.exe and Vekscript.exe at the top of the bin
// directory, it runs the program of the same name in the architecture
// directory with its remaining arguments and ends with that program's status.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "cmdline.h"
#include "runcmd.h"
#include "vekfe_line.h"
#include "vekhome.h"

namespace {

/// Writes the usage text for program name name to standard error; the
/// architecture shown is the one in force before any option changed it.
void Usage(const char *name, const char *arch) {
  std::fprintf(stderr, "Usage: %s [command args]\n\n", name);
  std::fputs("where 'command args' can be\n\n"
             "  --arch n   for n=i386, x64, 32 or 64\n"
             "  any other arguments listed by ",
             stderr);
  std::fprintf(stderr, "%s --arch %s --help\n", name, arch);
}

/// Leaves Ctrl-C and Ctrl-Break to the interactive child (the dispatcher
/// keeps waiting for it); every other event takes its default course.
BOOL WINAPI CtrlHandler(DWORD type) {
  return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

}  // namespace

int main(int argc, char **argv) {
  FeOptions options = parse_fe_options(argc, argv, std::getenv("VEK_ARCH"));
  if (options.action == FeAction::Usage) {
    Usage(argv[0], kFeDefaultArch);
    std::exit(0);
  }
  if (options.action == FeAction::BadArch) {
    std::fputs("valid values for --arch are i386, x64, 32, 64\n", stderr);
    std::exit(kFeBadArch);
  }
  char *home = getVEKHOME(2);
  if (!home) {
    std::fputs("Invalid VEK_HOME\n", stderr);
    std::exit(1);
  }
  const char *name = argc > 0 ? argv[0] : "";
  std::optional<FeLine> line = build_fe_line(home, options.arch, names_script_runner(name),
                                             options.cmdarg, argc, argv);
  freeVEKHOME(home);
  if (!line)
    std::exit(report_line_too_long());
  if (line->interactive)
    SetConsoleCtrlHandler(CtrlHandler, TRUE);
  // Not system(): cmd.exe would expand %NAME% and act on & | < > in the
  // arguments, and refuses lines over 8,191 characters.
  std::exit(run_command_line(line->text, ProgramKind::Installed));
}
