// Lines for the command interpreter (cmd.exe) that pass arguments on to a
// batch file, a built-in command or a command word in the interpreter's own
// syntax, so that each argument arrives as its own text, or is refused.
//
// Two kinds of text meet in such a line. What runs (the found file, or the
// command word that the user wrote in the interpreter's syntax, and the rest
// of that word) is the user's command, handed to the interpreter on purpose.
// The command's own arguments (a script's name for sh or perl, paths below the
// home) and the arguments passed on after them are data: nothing in them may
// start, redirect or expand anything.
#ifndef VEK_FRONT_ENDS_INTERPRETER_ARGS_H
#define VEK_FRONT_ENDS_INTERPRETER_ARGS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The interpreter's settings that change what an argument can carry, as its
/// registry values set them (HKCU over HKLM, Software\Microsoft\Command
/// Processor).
struct InterpreterSettings {
  bool extensions = true;         ///< EnableExtensions: on unless set to 0
  bool delayedExpansion = false;  ///< DelayedExpansion: off unless set to 1
  /// The interpreter is Wine's and runs a batch file: it expands %NAME% once
  /// more inside the parameters that it puts into the batch file's lines (%1,
  /// %*), so no writing of a % arrives there unchanged.
  bool expandsParametersAgain = false;
};

/// The texts of an interpreter line that a refusal can name.
enum class LinePart {
  File,        ///< the file that runs
  UserText,    ///< the rest of the user's command word
  CommandArg,  ///< one of the command's own arguments
  PassedArg,   ///< one of the passed-on arguments
};

/// A line for the interpreter, or the reason why none can be made.
struct InterpreterLine {
  std::string line;         ///< the line for "cmd /c", when reason is empty
  std::string_view reason;  ///< why the text cannot be passed; empty when the line is good
  /// Which text is refused: 0 the file (or the user's text), n the n-th
  /// passed argument (or the n-th of the command's own arguments).
  std::size_t refused = 0;
  LinePart part = LinePart::File;  ///< which kind of text is refused
};

/// Whether text holds a character whose treatment depends on the
/// interpreter's settings (% or !): only then must they be read.
bool depends_on_interpreter_settings(std::string_view text);

/// Why text cannot reach its receiver through the interpreter unchanged (a
/// line break; a % without command extensions or in a parameter that Wine's
/// interpreter expands again; a ! with delayed expansion), to
/// follow the text's name in a message, or empty when it can.
std::string_view interpreter_refusal(std::string_view text, const InterpreterSettings &settings);

/// Appends text as one quoted token that the interpreter neither splits nor
/// expands nor runs: every character stays inside its quotes (an inner double
/// quote is written twice, which leaves the quotes open), and each % is
/// written so that it names no variable. A batch file's %1 (or "%~1") and %*
/// hand the token on as it is, and a program that receives it splits it back
/// into exactly text by the C runtime's rules (backslashes doubled before a
/// quote and at the end). Only for text without a refusal.
void append_interpreter_arg(std::string &line, std::string_view text);

/// The line that runs file (a batch file or a script the interpreter starts by
/// its association), quoted and escaped, followed by userText (the rest of the
/// user's command word, as written: the user's own command text), then by
/// commandArgs (the command's own arguments, such as a script's name or a path
/// below the home: data, each escaped after a blank) and args, each after
/// separator. userText with an unpaired double quote is refused when
/// arguments follow it: it would leave them outside the interpreter's quotes.
InterpreterLine interpreter_line_for_file(std::string_view file, std::string_view userText,
                                          const std::vector<std::string> &commandArgs,
                                          std::string_view separator,
                                          const std::vector<std::string> &args,
                                          const InterpreterSettings &settings);

/// The line that runs word, the user's own command text (a built-in, or a word
/// in the interpreter's syntax such as "prog>out.txt"), as written, followed
/// by args, each after separator.
InterpreterLine interpreter_line_for_word(std::string_view word, std::string_view separator,
                                          const std::vector<std::string> &args,
                                          const InterpreterSettings &settings);

#endif
