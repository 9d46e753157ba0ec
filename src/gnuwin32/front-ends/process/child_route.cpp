#include "child_route.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "argument_split.h"
#include "ascii_case.h"
#include "child_trace.h"
#include "exit_status.h"
#include "file_identity.h"
#include "interpreter_args.h"
#include "interpreter_rules.h"
#include "interpreter_settings.h"
#include "search_order.h"
#include "system_function.h"
#include "tool_provider.h"
#include "utf16.h"

namespace {

std::string withBackslashes(std::string path) {
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string environmentValue(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

/// Whether the current directory belongs in the search for name: the system
/// says no when NoDefaultCurrentDirectoryInExePath is set.
bool currentDirectoryBelongs(const std::string &name) {
  return NeedCurrentDirectoryForExePathW(utf8_to_utf16(name).c_str());
}

std::string fullPath(const std::string &path) {
  DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return path;
  std::string full(n, '\0');
  n = GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

enum class Route { Direct, Interpreter, NotFound, Refused };

struct Resolution {
  Route route = Route::NotFound;
  std::string program;  ///< the file for a direct start, or what was looked for
  std::string found;
  std::string interpreterLine;  ///< for Route::Interpreter
  std::string refusal;          ///< for Route::Refused: the message
  int refusalStatus = 0;        ///< for Route::Refused
};

/// The texts of a line for the interpreter besides the file: what follows it,
/// and the passed-on arguments.
struct InterpreterTexts {
  std::string userText;                  ///< the rest of the user's command word, as written
  std::vector<std::string> commandArgs;  ///< the command's own arguments
};

/// True when this process runs under Wine, whose command interpreter expands a
/// batch file's parameters once more (the system's ntdll says so). Asked on
/// each call, only for a line that holds a %: ntdll is always loaded, and a
/// function-local static here made GCC 12's link-time optimiser fail with an
/// internal error.
bool underWine() {
  using WineVersionFn = const char *(CDECL *)();
  return system_function<WineVersionFn>("ntdll.dll", "wine_get_version") != nullptr;
}

bool isBatchFile(const std::string &file) {
  return ends_with_ignoring_case(file, ".bat") || ends_with_ignoring_case(file, ".cmd");
}

/// The interpreter's settings for a line that runs file with these texts:
/// read from the registry only when some text of the line depends on them.
InterpreterSettings settingsFor(const std::string &file, const InterpreterTexts &texts,
                                const std::vector<std::string> &args) {
  bool needed = depends_on_interpreter_settings(file);
  for (const auto &arg : texts.commandArgs)
    needed = needed || depends_on_interpreter_settings(arg);
  for (const auto &arg : args)
    needed = needed || depends_on_interpreter_settings(arg);
  if (!needed)
    return {};
  InterpreterSettings settings = read_interpreter_settings();
  settings.expandsParametersAgain = isBatchFile(file) && underWine();
  return settings;
}

/// text for a one-line message: line breaks shown as \n and \r.
std::string visible(const std::string &text) {
  std::string shown;
  for (char c : text)
    shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return shown;
}

std::string withoutLeadingBlanks(const std::string &text) {
  std::size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

/// The name of the text that a refusal names, for its message.
std::string refusedText(const InterpreterLine &built, const Resolution &resolution,
                        const Child &child, const InterpreterTexts &texts) {
  switch (built.part) {
    case LinePart::File:
      break;
    case LinePart::UserText:
      return "the command text \"" + visible(withoutLeadingBlanks(texts.userText)) + "\"";
    case LinePart::CommandArg:
      return "the command's argument \"" + visible(texts.commandArgs[built.refused - 1]) + "\"";
    case LinePart::PassedArg:
      return "argument " + std::to_string(built.refused) + " (\"" +
             visible(child.args[built.refused - 1]) + "\")";
  }
  return "the file \"" + visible(resolution.program) + "\"";
}

/// Takes the interpreter's line, or turns the resolution into a refusal that
/// names the text that cannot be passed on.
void takeInterpreterLine(Resolution &resolution, const InterpreterLine &built, const Child &child,
                         const InterpreterTexts &texts = {}) {
  if (!built.reason.empty()) {
    resolution.route = Route::Refused;
    resolution.refusal = "unable to run \"" + resolution.program +
                         "\": " + refusedText(built, resolution, child, texts) + " " +
                         std::string(built.reason) +
                         ", so it cannot be passed on unchanged: nothing was started\n";
    resolution.refusalStatus = kArgumentRefused;
    return;
  }
  // The interpreter runs nothing of a longer line (Windows says "The command
  // line is too long."), so it is refused here, before anything starts.
  if (built.line.size() > kInterpreterLineLimit) {
    resolution.route = Route::Refused;
    resolution.refusal = "command line too long\n";
    resolution.refusalStatus = kLineTooLong;
    return;
  }
  resolution.route = Route::Interpreter;
  resolution.interpreterLine = built.line;
}

/// What follows the program's name in a command word ("show x" gives " x").
std::string restOfWord(const std::string &word) {
  ProgramWord first = program_word(word);
  std::size_t length = first.name.size() + (first.quoted ? 2 : 0);
  return length < word.size() ? word.substr(length) : std::string();
}

/// The interpreter cannot run a batch file by a path with the "\\?\" prefix:
/// the same path without it.
std::string withoutVerbatimPrefix(const std::string &path) {
  if (path.starts_with("\\\\?\\UNC\\"))
    return "\\\\" + path.substr(8);
  if (path.starts_with("\\\\?\\"))
    return path.substr(4);
  return path;
}

/// The interpreter runs the file found instead of the name written, so that it
/// does no search of its own. The rest of a command word is the user's own
/// command text and follows the file as written; the command's own text (a
/// script's name, paths below the home) is data for the file, escaped as the
/// arguments that its program would read from the line; the passed-on
/// arguments are escaped too.
void runFileThroughInterpreter(Resolution &resolution, const Child &child) {
  resolution.found += ", run by the command interpreter";
  resolution.program = withoutVerbatimPrefix(resolution.program);
  InterpreterTexts texts;
  if (child.search == ProgramSearch::CommandWord)
    texts.userText = restOfWord(child.program);
  else
    texts.commandArgs = split_command_text(child.fixed);
  takeInterpreterLine(resolution,
                      interpreter_line_for_file(resolution.program, texts.userText,
                                                texts.commandArgs, child.separator, child.args,
                                                settingsFor(resolution.program, texts, child.args)),
                      child, texts);
}

/// The user's command word goes to the interpreter as written (running it is
/// the job); only the passed-on arguments are escaped. Unless the word is a
/// built-in that runs nothing else, it may hand them to a batch file, whose
/// parameters Wine's interpreter expands once more.
void runWordThroughInterpreter(Resolution &resolution, const Child &child, const char *found,
                               bool mayRunABatchFile = true) {
  resolution.found = found;
  InterpreterSettings settings = settingsFor({}, {}, child.args);
  settings.expandsParametersAgain = mayRunABatchFile && underWine();
  takeInterpreterLine(
      resolution, interpreter_line_for_word(child.program, child.separator, child.args, settings),
      child);
}

/// Whether a word whose name is a built-in may still run another command: it
/// holds an operator, or its built-in is one that runs commands.
bool builtinMayRunAnother(const std::string &word, const std::string &name) {
  return word.find_first_of("&|()<>^%") != std::string::npos ||
         equals_ignoring_case(name, "call") || equals_ignoring_case(name, "start") ||
         equals_ignoring_case(name, "for") || equals_ignoring_case(name, "if");
}

/// Whether word is one program name, quoted or without blanks.
bool isOneName(const std::string &word) {
  ProgramWord first = program_word(word);
  return first.name.size() + (first.quoted ? 2 : 0) == word.size();
}

/// What a child's program is, decided from its text alone before any search.
enum class WordKind {
  Installed,          ///< a program of the installation, named by its full path
  Builtin,            ///< a command built into the interpreter, named alone
  InterpreterSyntax,  ///< the user's command in the interpreter's own syntax
  ProgramName,        ///< a program's name (or path) to search for
  /// One name that holds interpreter syntax ("C:\R&D\tool.exe", "prog>out.txt"):
  /// the program if one is found, else the user's command for the interpreter.
  ProgramNameOrSyntax,
};

struct ClassifiedWord {
  WordKind kind = WordKind::ProgramName;
  std::string name;       ///< the program's name as written, without its quotes
  bool hasPlace = false;  ///< the name holds a folder or a drive
};

/// Classifies the child's program: only a name the user wrote (a command
/// word) can be a built-in or the interpreter's syntax.
ClassifiedWord classify(const Child &child, const ChildLine &line) {
  if (child.search == ProgramSearch::Installed)
    return {WordKind::Installed, withBackslashes(child.program), true};
  bool userNamed = child.search == ProgramSearch::CommandWord;
  ClassifiedWord word;
  word.name = userNamed ? program_word(line.forProgram).name : child.program;
  word.hasPlace = word.name.find_first_of("\\/:") != std::string::npos;
  if (!userNamed)
    return word;
  if (!word.hasPlace && is_interpreter_builtin(word.name))
    word.kind = WordKind::Builtin;
  else if (holds_interpreter_syntax(child.program))
    word.kind = isOneName(child.program) ? WordKind::ProgramNameOrSyntax
                                         : WordKind::InterpreterSyntax;
  return word;
}

/// A program file found by the search: its full path and where it was.
struct FoundProgram {
  std::string path;
  std::string where;
};

/// Searches for the program word names, in the order its kind of child asks
/// for (PATH, PATHEXT, the current directory first for a command word when the
/// system allows it); std::nullopt if no candidate is a file.
std::optional<FoundProgram> searchProgram(const ClassifiedWord &word, bool userNamed,
                                          bool cwdFirst) {
  for (const auto &candidate : search_candidates(
           word.name, cwdFirst, userNamed, environmentValue("PATH"), environmentValue("PATHEXT"))) {
    if (!is_file(candidate))
      continue;
    bool inCwd = candidate.starts_with(".\\");
    return FoundProgram{fullPath(candidate), word.hasPlace ? "named with its folder"
                                             : inCwd       ? "found in the current directory"
                                                           : "found on PATH"};
  }
  return std::nullopt;
}

/// The route of a program name: the file the search finds, started directly
/// or through the interpreter; else, for one name in the interpreter's syntax,
/// the interpreter; else not found.
void routeSearchedName(Resolution &resolution, const Child &child, const ClassifiedWord &word) {
  bool userNamed = child.search == ProgramSearch::CommandWord;
  bool cwdFirst = userNamed && currentDirectoryBelongs(word.name);
  if (std::optional<FoundProgram> found = searchProgram(word, userNamed, cwdFirst)) {
    resolution.program = found->path;
    resolution.found = found->where;
    if (is_directly_startable(resolution.program))
      resolution.route = Route::Direct;
    else
      runFileThroughInterpreter(resolution, child);
    return;
  }
  // Not a program: the one name is the interpreter's ("prog>out.txt",
  // "@echo", "echo.").
  if (word.kind == WordKind::ProgramNameOrSyntax) {
    resolution.program = child.program;
    runWordThroughInterpreter(resolution, child, "in the command interpreter's own syntax");
    return;
  }
  resolution.found = cwdFirst ? "not found in the current directory or on PATH"
                              : "not found on PATH";
}

/// Decides how child is started: the route is chosen here and nowhere else,
/// from the word's kind and, for a program name, from what the search finds.
Resolution resolve(const Child &child, const ChildLine &line) {
  ClassifiedWord word = classify(child, line);
  Resolution resolution;
  resolution.program = word.name;
  switch (word.kind) {
    case WordKind::Installed:
      resolution.route = Route::Direct;
      resolution.found = "a program of the installation";
      break;
    case WordKind::Builtin:
      runWordThroughInterpreter(resolution, child, "a command built into the command interpreter",
                                builtinMayRunAnother(child.program, word.name));
      break;
    case WordKind::InterpreterSyntax:
      resolution.program = child.program;
      runWordThroughInterpreter(resolution, child, "in the command interpreter's own syntax");
      break;
    case WordKind::ProgramName:
    case WordKind::ProgramNameOrSyntax:
      routeSearchedName(resolution, child, word);
      break;
  }
  return resolution;
}

int reportNotFound(const std::string &program) {
  std::fputs(tool_not_found_message(program).c_str(), stderr);
  return kRunNotStarted;
}

/// The command interpreter's file: COMSPEC when it names an existing file by
/// an absolute path, else cmd.exe of the system folder. Never looked for by
/// name, which would find a cmd.exe planted in the current folder first.
std::string interpreterPath() {
  const char *comspec = std::getenv("COMSPEC");
  if (comspec && is_absolute_folder(comspec) && is_file(comspec))
    return comspec;
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, sizeof system);
  std::string folder = n > 0 && n < sizeof system ? std::string(system, n)
                                                  : "C:\\Windows\\System32";
  return folder + "\\cmd.exe";
}

/// Runs line through the interpreter as the C runtime's system() does (the
/// interpreter, "/c" and the line as it is), but by the interpreter's full
/// path and in the job, like every other child.
int runThroughInterpreter(const std::string &interpreter, const std::string &line,
                          const StartOptions &options) {
  return start_program(interpreter, "\"" + interpreter + "\" /c " + line, options);
}

std::string howStarted(Route route, const std::string &interpreter) {
  switch (route) {
    case Route::Direct:
      return "directly, in a job that ends it when this program ends";
    case Route::Interpreter:
      return "through the command interpreter " + interpreter +
             ", in a job that ends it when this program ends";
    case Route::Refused:
      return "not started: the line cannot be given to the command interpreter";
    case Route::NotFound:
      break;
  }
  return "not started: the program was not found";
}

}  // namespace

int run_child(const Child &child, const ChildLine &line, const StartOptions &options) {
  Resolution resolution = resolve(child, line);
  std::string interpreter = resolution.route == Route::Interpreter ? interpreterPath() : "";
  if (trace_enabled())
    trace_start(
        {resolution.program, resolution.found,
         resolution.route == Route::Interpreter ? resolution.interpreterLine : line.forProgram,
         howStarted(resolution.route, interpreter)});
  if (resolution.route == Route::Refused) {
    std::fputs(resolution.refusal.c_str(), stderr);
    return resolution.refusalStatus;
  }
  if (dry_run())
    return kSucceeded;
  if (resolution.route == Route::NotFound)
    return options.notFound ? options.notFound() : reportNotFound(resolution.program);
  if (options.before)
    if (std::optional<int> status = options.before())
      return *status;
  if (resolution.route == Route::Interpreter)
    return runThroughInterpreter(interpreter, resolution.interpreterLine, options);
  return start_program(resolution.program, line.forProgram, options);
}

int start_child(const Child &child, const StartOptions &options) {
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return report_line_too_long();
  return run_child(child, *line, options);
}
