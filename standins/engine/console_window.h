// The stand-in engine's GUI console: a plain top-level window titled
// "Vek Console". The engine's text still goes to the standard streams.
#ifndef VEK_STANDIN_CONSOLE_WINDOW_H
#define VEK_STANDIN_CONSOLE_WINDOW_H

/// Opens and shows the window; false when none can be made (no display).
bool open_console_window();

/// Runs the window's messages until it is closed.
void run_console_window();

#endif
