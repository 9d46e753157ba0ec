#include "mainloop.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_line.h"
#include "console_window.h"
#include "redirection_tty.h"
#include "statements.h"
#include "utf8.h"

namespace {

/// One line without its line end; false at the end of the input.
bool readLine(FILE *in, std::string &line) {
  line.clear();
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, in)) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      return true;
    }
  }
  return !line.empty();
}

/// Writes text to stream. To a console the bytes go unchanged (in the console's
/// code page): Wine's C runtime would convert them from its locale's code page.
void emit(FILE *stream, const std::string &text) {
  std::fflush(stream);
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0, written = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
    return;
  }
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

void runOne(const std::string &statement, const EngineOptions &options, bool interactive) {
  if (options.echo && !interactive)
    emit(stdout, "> " + statement + "\n");
  StatementResult r = run_statement(statement, options.script_args);
  emit(stdout, r.out);
  if (!r.error.empty()) {
    emit(stderr, r.error);
    if (!interactive)
      std::exit(1);
  }
  if (r.quit)
    std::exit(*r.quit);
  if (r.wait_seconds && !wait_unless_interrupted(*r.wait_seconds))
    emit(stdout, "interrupted\n");
}

/// The session at a console: the banner, then line after line with the
/// engine's own line editor; Ctrl-C throws the line away and prompts again.
void runAtConsole(const EngineOptions &options) {
  take_console_interrupts();
  emit(stdout, std::string(session_banner()));
  std::string line;
  for (;;) {
    ConsoleRead read = read_console_line(L"> ", line);
    if (read == ConsoleRead::End)
      break;
    if (read == ConsoleRead::Line)
      runOne(line, options, true);
  }
  emit(stdout, "\n");
}

void runStream(FILE *in, const EngineOptions &options, bool interactive) {
  std::string line;
  for (;;) {
    if (interactive)
      emit(stdout, "> ");
    if (!readLine(in, line))
      break;
    runOne(line, options, interactive);
  }
  if (interactive)
    emit(stdout, "\n");
}

/// True when standard input is a pipe or a file: input prepared by a program
/// rather than typed by a person.
bool inputIsPrepared() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!in || in == INVALID_HANDLE_VALUE)
    return false;
  DWORD type = GetFileType(in);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

}  // namespace

void run_engine_loop(const EngineOptions &options, bool interactive, bool window_open) {
  if (!options.expressions.empty()) {
    for (const auto &expression : options.expressions)
      runOne(expression, options, false);
  } else if (options.file) {
    FILE *in = _wfopen(wide(*options.file).c_str(), L"r");
    if (!in) {
      std::fprintf(stderr, "Fatal error: cannot open file '%s': No such file or directory\n",
                   options.file->c_str());
      std::exit(2);
    }
    runStream(in, options, false);
  } else if (window_open && !inputIsPrepared()) {
    // The window is the console: started from the Start menu there is no
    // standard input at all, and started from a console the person at it
    // types into the window that opened.
    std::fflush(stdout);
    std::exit(run_console_window(options.script_args));
  } else if (interactive && at_console()) {
    runAtConsole(options);
  } else {
    // A terminal emulator's user, talking through its pipes, is greeted too;
    // input piped in by a program is not.
    if (interactive && is_pty_pipe(0) && is_pty_pipe(1))
      emit(stdout, std::string(session_banner()));
    runStream(stdin, options, interactive);
  }
  std::fflush(stdout);
  std::exit(0);
}

const char *engine_help_text() {
  return "Usage: Vekterm [options] [< infile] [> outfile]\n"
         "\n"
         "Start Vek (stand-in engine).\n"
         "\n"
         "Options:\n"
         "  --help            Print this text and exit\n"
         "  --version         Print the version and exit\n"
         "  --save, --no-save, --restore, --no-restore, --vanilla\n"
         "  --no-site-file, --no-init-file, --no-environ, --no-echo\n"
         "  --interactive, --ess  Run interactively\n"
         "  -f FILE, --file=FILE  Take input from FILE\n"
         "  -e EXPR           Run the statement EXPR (repeatable)\n"
         "  --args            Pass the remaining arguments to the script\n"
         "  NAME=VALUE        Set an environment variable\n"
         "\n"
         "Statements: show TEXT, env NAME, args, quit [N], wait N, PKG:::.NAME(), usage TEXT,\n"
         "help (the statement help lists them)\n";
}
