// The stand-in engine's line reading at a console, where Ctrl-C belongs to the
// engine: it throws away the line being typed (or cuts a waiting statement
// short) and the prompt comes back, instead of ending the run.
#ifndef VEK_STANDIN_CONSOLE_LINE_H
#define VEK_STANDIN_CONSOLE_LINE_H

#include <string>
#include <string_view>

/// True when both standard input and standard output are a console.
bool at_console();

/// Takes Ctrl-C and Ctrl-Break for the engine from now on, for the rest of
/// the run.
void take_console_interrupts();

enum class ConsoleRead {
  Line,         ///< a line was typed and ended with Enter
  Interrupted,  ///< Ctrl-C: the line typed so far is thrown away
  End,          ///< Ctrl-D or Ctrl-Z on an empty line, or the console is gone
};

/// Shows prompt and reads one line at the console with a small editor of its
/// own, as the console's own line editing has it: typing inserts at the
/// cursor, Left/Right and Home/End (or Ctrl-A/Ctrl-E) move it, Backspace and
/// Delete erase before and at it, Up/Down recall the lines entered earlier in
/// the run, Enter ends the line wherever the cursor stands. The line comes in
/// the console's input code page, without its line end.
ConsoleRead read_console_line(std::wstring_view prompt, std::string &line);

/// Waits for the given number of seconds; false when Ctrl-C cut it short.
bool wait_unless_interrupted(unsigned seconds);

#endif
