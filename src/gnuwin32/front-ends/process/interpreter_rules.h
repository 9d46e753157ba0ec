// How the command interpreter reads the command lines that the dispatcher
// builds for it: the program word, its built-ins and its syntax.
#ifndef VEK_FRONT_ENDS_INTERPRETER_RULES_H
#define VEK_FRONT_ENDS_INTERPRETER_RULES_H

#include <string>
#include <string_view>

struct ProgramWord {
  std::string name;  ///< without its quotes
  bool quoted = false;
};

/// The first word of a stripped line, the program to run: the text between the
/// first pair of quotes when the line starts with one (to the end when the pair
/// is not closed), else the text up to the first blank or tab.
ProgramWord program_word(std::string_view line);

/// True for the commands built into the command interpreter (dir, echo, set,
/// ...), compared without regard to case: only the interpreter can run them.
bool is_interpreter_builtin(std::string_view name);

/// True when a command word is written in the interpreter's own syntax, which
/// only the interpreter can run as meant: it holds redirection, a pipe, a
/// command separator, grouping, an escape or a variable (< > | & ( ) ^ %),
/// starts with @, or is a built-in whose name the interpreter ends at a
/// punctuation mark (echo. echo: cd.. dir/w).
bool holds_interpreter_syntax(std::string_view word);

/// True when a file name ends in an extension that the system starts directly
/// (.exe, .com), compared without regard to case.
bool is_directly_startable(std::string_view file);

#endif
