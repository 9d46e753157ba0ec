// The stand-in engine: the exported variables and operations of Vek.dll,
// each call traced, running statements of the tiny language of statements.h.
// Settings of its own, for tests:
//   VEK_STANDIN_TRACE    file to append the call trace to (see trace.h)
//   VEK_STANDIN_VERSION  the version getDLLVersion reports instead of the front-ends'
//   VEK_STANDIN_SETUPUI  "fail": setupui reports failure
//   VEK_STANDIN_CONSOLECFG  the console configuration file (else etc\Vekconsole
//                        of the installation, when present)
#define VEK_ENGINE_API __declspec(dllexport)
#include "engine.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_file.h"
#include "console_window.h"
#include "mainloop.h"
#include "options.h"
#include "redirection_tty.h"
#include "standin_version.h"
#include "statements.h"
#include "trace.h"

namespace {

constexpr const char *kOwnVersion = kStandinVersion;
constexpr size_t kHistoryFileSize = 4096;

char versionText[64];
char historyFileText[kHistoryFileSize] = ".Vekhistory";
EngineOptions options;
bool windowOpen = false;
char savedTitle[1024];

int startsInteractive() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || is_pty_pipe(0);
}

void setHistoryFile(const std::string &name) {
  std::snprintf(historyFileText, sizeof historyFileText, "%s", name.c_str());
}

}  // namespace

extern "C" {

UImode CharacterMode = LinkDLL;
int Vek_Interactive = startsInteractive();
int Vek_HistorySize = 512;
int Vek_RestoreHistory = 1;
char *Vek_HistoryFile = historyFileText;

int Vek_is_redirection_tty(int fd) {
  int result = is_pty_pipe(fd);
  TraceLine("Vek_is_redirection_tty").number("fd", fd).number("result", result);
  return result;
}

char *getDLLVersion(void) {
  const char *forced = std::getenv("VEK_STANDIN_VERSION");
  std::snprintf(versionText, sizeof versionText, "%s", forced ? forced : kOwnVersion);
  TraceLine("getDLLVersion").number("CharacterMode", CharacterMode).text("result", versionText);
  return versionText;
}

void Vek_gl_tab_set(void) {
  TraceLine("Vek_gl_tab_set").number("Vek_Interactive", Vek_Interactive);
}

// Built once without this export, for the test of an engine that lacks one.
#ifndef VEK_STANDIN_LACKING_EXPORT
void cmdlineoptions(int argc, char **argv) {
  {
    TraceLine trace("cmdlineoptions");
    trace.number("argc", argc);
    for (int i = 0; i < argc; i++)
      trace.text("arg", argv[i]);
    trace.number("Vek_Interactive", Vek_Interactive);
    options = parse_engine_options(argc, argv);
    Vek_Interactive = interactive_after(options, Vek_Interactive);
    Vek_RestoreHistory = options.restore_history;
    trace.number("interactive_after", Vek_Interactive);
  }
  for (const auto &warning : options.warnings)
    std::fprintf(stderr, "%s\n", warning.c_str());
  for (const auto &assignment : options.assignments)
    _putenv(strdup(assignment.c_str()));  // the environment keeps the text
  if (options.help) {
    std::fputs(engine_help_text(), stdout);
    std::exit(0);
  }
  if (options.version) {
    std::printf("Vek stand-in engine version %s\n", kOwnVersion);
    std::exit(0);
  }
}
#endif

void readconsolecfg(void) {
  TraceLine trace("readconsolecfg");
  ConsoleConfig config = read_console_config();
  trace.text("file", config.file);
  if (config.history_size)
    Vek_HistorySize = *config.history_size;
  if (config.history_file)
    setHistoryFile(*config.history_file);
  if (config.restore_history)
    Vek_RestoreHistory = *config.restore_history;
  trace.number("Vek_HistorySize", Vek_HistorySize)
      .number("Vek_RestoreHistory", Vek_RestoreHistory)
      .text("Vek_HistoryFile", Vek_HistoryFile);
}

void gl_hist_init(int size, int flag) {
  TraceLine("gl_hist_init").number("size", size).number("flag", flag);
}

void gl_loadhistory(const char *file) {
  TraceLine("gl_loadhistory").text("file", file).number("entries", count_history(file));
}

void saveConsoleTitle(void) {
  DWORD n = GetConsoleTitleA(savedTitle, sizeof savedTitle);
  TraceLine("saveConsoleTitle").text("title", n ? savedTitle : "");
  if (n)
    std::atexit([] { SetConsoleTitleA(savedTitle); });
}

int setupui(void) {
  const char *setting = std::getenv("VEK_STANDIN_SETUPUI");
  bool fail = setting && std::strcmp(setting, "fail") == 0;
  // Without a display there is no window; the console text still goes to the
  // standard streams, so the run goes on.
  windowOpen = !fail && open_console_window();
  TraceLine("setupui")
      .number("CharacterMode", CharacterMode)
      .number("window", windowOpen)
      .number("result", !fail);
  return !fail;
}

void Vekf_mainloop(void) {
  {
    char title[1024] = "";
    if (!GetConsoleTitleA(title, sizeof title))
      title[0] = '\0';
    TraceLine("Vekf_mainloop")
        .number("CharacterMode", CharacterMode)
        .number("Vek_Interactive", Vek_Interactive)
        .number("cp", GetConsoleCP())
        .number("outcp", GetConsoleOutputCP())
        .text("title", title);
  }
  run_engine_loop(options, Vek_Interactive != 0, windowOpen);
}

}  // extern "C"
