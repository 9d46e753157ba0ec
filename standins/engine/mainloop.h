// The stand-in engine's loop: the expressions, else the file, else standard
// input (with a prompt when interactive), one statement at a time. An
// interactive run at a console greets once with a banner and reads with its
// own line editor, where Ctrl-C throws the line away (console_line.h); one at
// a terminal emulator's pipes greets too.
#ifndef VEK_STANDIN_MAINLOOP_H
#define VEK_STANDIN_MAINLOOP_H

#include "options.h"

/// Runs the statements and ends the process: with the status of quit, with 0
/// at the end of the input, with 1 after an unknown statement outside
/// interactive use, with 2 when the file cannot be opened. With the GUI
/// console open and standard input neither a pipe nor a file, the session
/// runs in the window (console_window.h).
[[noreturn]] void run_engine_loop(const EngineOptions &options, bool interactive, bool window_open);

/// The text of --help.
const char *engine_help_text();

#endif
