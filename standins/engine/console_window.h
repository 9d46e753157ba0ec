// The stand-in engine's GUI console: a top-level window titled "Vek Console"
// with an output area above an input line. It greets as the console does and
// runs the same statements (statements.h): each line entered shows after the
// prompt "> " in the output area, followed by what the statement wrote, its
// error included. Up and Down recall earlier lines; Esc clears the input line
// or cuts a wait short; quit closes the window and ends the run with its
// status, as closing the window ends it with 0.
#ifndef VEK_STANDIN_CONSOLE_WINDOW_H
#define VEK_STANDIN_CONSOLE_WINDOW_H

#include <string>
#include <vector>

/// Opens and shows the window; false when none can be made (no display). The
/// libraries a window needs (user32, gdi32) are loaded here, so programs that
/// never open it do not pay for them at start-up.
bool open_console_window();

/// Runs the session in the window until quit or until the window is closed;
/// the run's exit status. Script arguments are those of the statements.
int run_console_window(const std::vector<std::string> &script_args);

#endif
