// Vekterm, the console front-end of the engine: restarts under winpty when a
// terminal emulator talks to it through pipes, switches the console to UTF-8,
// checks the engine's version, prepares console and engine and runs the
// engine's loop. Its AppMain is also the body of the script runner.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "appmain.h"
#include "child_route.h"
#include "engine.h"
#include "exit_status.h"
#include "graphapp.h"
#include "unique_handle.h"
#include "winpty_restart.h"

static UINT oldConsoleCP = 0;
static UINT oldConsoleOutputCP = 0;

/// Exit handler: gives the console back the code pages it had; a saved 0 (the
/// query failed) leaves that one alone.
static void restore_cp(void) {
  if (oldConsoleCP)
    SetConsoleCP(oldConsoleCP);
  if (oldConsoleOutputCP)
    SetConsoleOutputCP(oldConsoleOutputCP);
}

namespace {

constexpr UINT kUtf8 = 65001;
constexpr char kWindowTitle[] = "Vekterm";

/// Both standard input and output reach a terminal emulator through pipes.
bool talksThroughTerminalPipes() {
  return Vek_is_redirection_tty(0) && !_isatty(0) && Vek_is_redirection_tty(1);
}

/// True when winpty is found on PATH and answers its version probe, with its
/// output thrown away.
bool winptyAnswers() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueHandle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));
  StartPlan plan = plan_child(winpty_probe_child());
  if (std::optional<int> status = stop_before_start(plan))
    return *status == kSucceeded;  // a dry run goes on to trace the restart
  if (plan.route == StartRoute::NotFound)
    return false;
  StartIo io;
  io.output = is_open(nul) ? nul.get() : nullptr;
  io.leaveConsole = false;
  std::string failure;  // a probe that cannot run says winpty is absent, silently
  io.failure = &failure;
  return execute(plan, io) == kSucceeded && failure.empty();
}

/// True, with the winpty run's status, when the program was run again under
/// winpty; false when it goes on in this process.
bool restartUnderWinpty(int argc, char **argv, int &status) {
  if (!talksThroughTerminalPipes() || !restart_is_interactive(argc, argv))
    return false;
  if (!winptyAnswers())
    return false;
  try {
    StartIo io;
    io.leaveConsole = kWinptyRestartLeavesConsole;
    status = start_child(winpty_restart_child(argc, argv), io);
  } catch (const std::bad_alloc &) {
    std::fputs("Error: cannot allocate memory", stderr);  // the restart's own text
    status = kOutOfMemory;
  }
  return true;
}

void switchConsoleToUtf8() {
  if (GetACP() != kUtf8)
    return;
  std::atexit(restore_cp);
  oldConsoleCP = GetConsoleCP();
  oldConsoleOutputCP = GetConsoleOutputCP();
  SetConsoleOutputCP(kUtf8);
  SetConsoleCP(kUtf8);
}

void checkEngineVersion() {
  char *own = getVekVersion();
  if (std::strcmp(own, getDLLVersion()) != 0) {
    std::fputs("Error: VEK.DLL version does not match\n", stderr);
    std::exit(kEngineVersionMismatch);
  }
}

void startInteractiveConsole() {
  gl_hist_init(Vek_HistorySize, 1);
  if (Vek_RestoreHistory)
    gl_loadhistory(Vek_HistoryFile);
  saveConsoleTitle();
  SetConsoleTitleA(kWindowTitle);
}

}  // namespace

int AppMain(int argc, char **argv) {
  int restartStatus = 0;
  if (restartUnderWinpty(argc, argv, restartStatus))
    return restartStatus;
  switchConsoleToUtf8();
  CharacterMode = VekTerm;
  checkEngineVersion();
  if (_isatty(0))
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));  // drop keys typed too early
  if (Vek_Interactive)
    Vek_gl_tab_set();
  cmdlineoptions(argc, argv);
  GA_initapp(0, nullptr);
  readconsolecfg();
  if (Vek_Interactive)
    startInteractiveConsole();
  Vekf_mainloop();
  return 0;
}
