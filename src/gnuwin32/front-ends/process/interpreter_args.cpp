#include "interpreter_args.h"

#include <algorithm>
#include <optional>

namespace {

/// The interpreter expands %NAME% in the line it is given, inside quotes too,
/// and knows no escape for % there. With command extensions on, "%%cd:~,%"
/// leaves one lone %: the first % names no variable (the name up to the next
/// % is empty) and stays, and "%cd:~,%" is an empty substring of the current
/// directory, which also ends the scan there, so that what follows cannot
/// join a later % into a variable's name.
constexpr std::string_view kLonePercent = "%%cd:~,%";

constexpr std::string_view kUnpairedQuote =
    "holds an unpaired double quote, which would leave the arguments after it outside the "
    "command interpreter's quotes";

/// Appends the outer quotes' closing quote and returns the finished line, or
/// the refusal of the first argument that cannot be passed.
InterpreterLine appendArguments(std::string line, std::string_view separator,
                                const std::vector<std::string> &args,
                                const InterpreterSettings &settings) {
  for (std::size_t i = 0; i < args.size(); i++) {
    if (std::string_view reason = interpreter_refusal(args[i], settings); !reason.empty())
      return {{}, reason, i + 1, LinePart::PassedArg};
    line += separator;
    append_interpreter_arg(line, args[i]);
  }
  // The interpreter takes the first quote of the line and its last one away.
  line += '"';
  return {std::move(line), {}, 0};
}

/// Appends each of the command's own arguments after a blank; the refusal of
/// the first that cannot be passed, or nullopt.
std::optional<InterpreterLine> appendCommandArguments(std::string &line,
                                                      const std::vector<std::string> &commandArgs,
                                                      const InterpreterSettings &settings) {
  for (std::size_t i = 0; i < commandArgs.size(); i++) {
    if (std::string_view reason = interpreter_refusal(commandArgs[i], settings); !reason.empty())
      return InterpreterLine{{}, reason, i + 1, LinePart::CommandArg};
    line += ' ';
    append_interpreter_arg(line, commandArgs[i]);
  }
  return std::nullopt;
}

bool hasUnpairedQuote(std::string_view text) {
  return std::count(text.begin(), text.end(), '"') % 2 != 0;
}

}  // namespace

bool depends_on_interpreter_settings(std::string_view text) {
  return text.find_first_of("%!") != std::string_view::npos;
}

std::string_view interpreter_refusal(std::string_view text, const InterpreterSettings &settings) {
  // A line feed ends the interpreter's line (what follows is lost or run on
  // its own) and a carriage return is dropped from it: neither can be quoted.
  if (text.find_first_of("\r\n") != std::string_view::npos)
    return "holds a line break, which ends the command interpreter's line";
  // Without extensions there is no substring expansion, and so no way to
  // write a % that names no variable.
  if (!settings.extensions && text.find('%') != std::string_view::npos)
    return "holds a %, which the command interpreter expands while its command extensions are "
           "off";
  // Delayed expansion takes !NAME! inside quotes too; whether a caret escapes
  // it depends on what the line runs, so no writing of it is sure to arrive.
  if (settings.delayedExpansion && text.find('!') != std::string_view::npos)
    return "holds a !, which the command interpreter expands while its delayed expansion is on";
  if (settings.expandsParametersAgain && text.find('%') != std::string_view::npos)
    return "holds a %, which Wine's command interpreter expands again inside a batch file's "
           "parameters";
  return {};
}

void append_interpreter_arg(std::string &line, std::string_view text) {
  line += '"';
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      backslashes++;
      line += c;
      continue;
    }
    if (c == '"') {
      // Twice as many backslashes and a doubled quote: one literal quote for
      // the C runtime, and the interpreter's quotes toggle twice and stay open.
      line.append(backslashes, '\\');
      line += "\"\"";
    } else if (c == '%') {
      line += kLonePercent;
    } else {
      line += c;
    }
    backslashes = 0;
  }
  line.append(backslashes, '\\');
  line += '"';
}

InterpreterLine interpreter_line_for_file(std::string_view file, std::string_view userText,
                                          const std::vector<std::string> &commandArgs,
                                          std::string_view separator,
                                          const std::vector<std::string> &args,
                                          const InterpreterSettings &settings) {
  // The file is the line's program, no parameter of the batch file.
  InterpreterSettings forFile = settings;
  forFile.expandsParametersAgain = false;
  if (std::string_view reason = interpreter_refusal(file, forFile); !reason.empty())
    return {{}, reason, 0};
  // The user's text goes as written; an unpaired quote in it would flip the
  // interpreter's quote state, and what follows would no longer be quoted.
  if (hasUnpairedQuote(userText) && !(commandArgs.empty() && args.empty()))
    return {{}, kUnpairedQuote, 0, LinePart::UserText};
  std::string line = "\"";
  append_interpreter_arg(line, file);
  line += userText;
  if (std::optional<InterpreterLine> refused = appendCommandArguments(line, commandArgs, settings))
    return *refused;
  return appendArguments(std::move(line), separator, args, settings);
}

InterpreterLine interpreter_line_for_word(std::string_view word, std::string_view separator,
                                          const std::vector<std::string> &args,
                                          const InterpreterSettings &settings) {
  // The word is the command the user wrote for the interpreter: running it as
  // written is the point, so it is neither quoted nor escaped.
  std::string line = "\"";
  line += word;
  return appendArguments(std::move(line), separator, args, settings);
}
