#include "start_child.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "argument_split.h"
#include "ascii_case.h"
#include "child_trace.h"
#include "cmdline.h"
#include "exit_status.h"
#include "interpreter_args.h"
#include "interpreter_rules.h"
#include "interpreter_settings.h"
#include "search_order.h"
#include "system_function.h"
#include "tool_provider.h"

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

std::wstring widen(const std::string &text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(n > 0 ? n - 1 : 0);
  return wide;
}

/// The path in the form the wide file functions take at any length: a path
/// over the narrow functions' limit is made absolute and given the "\\?\"
/// prefix, so that a program there is found (and then reported as too long to
/// start) rather than taken for missing.
std::wstring longForm(const std::string &path) {
  std::wstring wide = widen(path);
  if (wide.size() < MAX_PATH)
    return wide;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.starts_with(L"\\\\"))
    return full.starts_with(L"\\\\?\\") ? full : L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool isFile(const std::string &path) {
  DWORD attributes = GetFileAttributesW(longForm(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// Whether the current directory belongs in the search for name: the system
/// says no when NoDefaultCurrentDirectoryInExePath is set.
bool currentDirectoryBelongs(const std::string &name) {
  return NeedCurrentDirectoryForExePathW(widen(name).c_str());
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
std::string refusedText(const InterpreterLine &built, const Resolution &r, const Child &child,
                        const InterpreterTexts &texts) {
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
  return "the file \"" + visible(r.program) + "\"";
}

/// Takes the interpreter's line, or turns the resolution into a refusal that
/// names the text that cannot be passed on.
void takeInterpreterLine(Resolution &r, const InterpreterLine &built, const Child &child,
                         const InterpreterTexts &texts = {}) {
  if (!built.reason.empty()) {
    r.route = Route::Refused;
    r.refusal = "unable to run \"" + r.program + "\": " + refusedText(built, r, child, texts) +
                " " + std::string(built.reason) +
                ", so it cannot be passed on unchanged: nothing was started\n";
    r.refusalStatus = kArgumentRefused;
    return;
  }
  // The interpreter runs nothing of a longer line (Windows says "The command
  // line is too long."), so it is refused here, before anything starts.
  if (built.line.size() > kInterpreterLineLimit) {
    r.route = Route::Refused;
    r.refusal = "command line too long\n";
    r.refusalStatus = kLineTooLong;
    return;
  }
  r.route = Route::Interpreter;
  r.interpreterLine = built.line;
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
void runFileThroughInterpreter(Resolution &r, const Child &child) {
  r.found += ", run by the command interpreter";
  r.program = withoutVerbatimPrefix(r.program);
  InterpreterTexts texts;
  if (child.search == ProgramSearch::CommandWord)
    texts.userText = restOfWord(child.program);
  else
    texts.commandArgs = split_command_text(child.fixed);
  takeInterpreterLine(r,
                      interpreter_line_for_file(r.program, texts.userText, texts.commandArgs,
                                                child.separator, child.args,
                                                settingsFor(r.program, texts, child.args)),
                      child, texts);
}

/// The user's command word goes to the interpreter as written (running it is
/// the job); only the passed-on arguments are escaped. Unless the word is a
/// built-in that runs nothing else, it may hand them to a batch file, whose
/// parameters Wine's interpreter expands once more.
void runWordThroughInterpreter(Resolution &r, const Child &child, const char *found,
                               bool mayRunABatchFile = true) {
  r.found = found;
  InterpreterSettings settings = settingsFor({}, {}, child.args);
  settings.expandsParametersAgain = mayRunABatchFile && underWine();
  takeInterpreterLine(
      r, interpreter_line_for_word(child.program, child.separator, child.args, settings), child);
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

Resolution resolve(const Child &child, const ChildLine &line) {
  Resolution r;
  if (child.search == ProgramSearch::Installed) {
    r.route = Route::Direct;
    r.program = withBackslashes(child.program);
    r.found = "a program of the installation";
    return r;
  }
  bool userNamed = child.search == ProgramSearch::CommandWord;
  std::string name = userNamed ? program_word(line.forProgram).name : child.program;
  r.program = name;
  bool hasPlace = name.find_first_of("\\/:") != std::string::npos;
  if (userNamed && !hasPlace && is_interpreter_builtin(name)) {
    runWordThroughInterpreter(r, child, "a command built into the command interpreter",
                              builtinMayRunAnother(child.program, name));
    return r;
  }
  // A word in the interpreter's own syntax ("prog 2>err.txt", "(a & b)") is
  // the user's command for the interpreter, unless it is one name that names
  // a program ("C:\R&D\tool.exe"), which is then started like any other.
  bool syntax = userNamed && holds_interpreter_syntax(child.program);
  if (syntax && !isOneName(child.program)) {
    r.program = child.program;
    runWordThroughInterpreter(r, child, "in the command interpreter's own syntax");
    return r;
  }
  bool cwdFirst = userNamed && currentDirectoryBelongs(name);
  for (const auto &candidate : search_candidates(
           name, cwdFirst, userNamed, environmentValue("PATH"), environmentValue("PATHEXT"))) {
    if (!isFile(candidate))
      continue;
    r.program = fullPath(candidate);
    bool inCwd = candidate.starts_with(".\\");
    r.found = hasPlace ? "named with its folder"
              : inCwd  ? "found in the current directory"
                       : "found on PATH";
    if (is_directly_startable(r.program))
      r.route = Route::Direct;
    else
      runFileThroughInterpreter(r, child);
    return r;
  }
  // Not a program: the one name is the interpreter's ("prog>out.txt",
  // "@echo", "echo.").
  if (syntax) {
    r.program = child.program;
    runWordThroughInterpreter(r, child, "in the command interpreter's own syntax");
    return r;
  }
  r.found = cwdFirst ? "not found in the current directory or on PATH" : "not found on PATH";
  return r;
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
  if (comspec && is_absolute_folder(comspec) && isFile(comspec))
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
  Resolution r = resolve(child, line);
  std::string interpreter = r.route == Route::Interpreter ? interpreterPath() : "";
  if (trace_enabled())
    trace_start({r.program, r.found,
                 r.route == Route::Interpreter ? r.interpreterLine : line.forProgram,
                 howStarted(r.route, interpreter)});
  if (r.route == Route::Refused) {
    std::fputs(r.refusal.c_str(), stderr);
    return r.refusalStatus;
  }
  if (dry_run())
    return kSucceeded;
  if (r.route == Route::NotFound)
    return options.notFound ? options.notFound() : reportNotFound(r.program);
  if (options.before)
    if (std::optional<int> status = options.before())
      return *status;
  if (r.route == Route::Interpreter)
    return runThroughInterpreter(interpreter, r.interpreterLine, options);
  return start_program(r.program, line.forProgram, options);
}

int start_child(const Child &child, const StartOptions &options) {
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return report_line_too_long();
  return run_child(child, *line, options);
}
