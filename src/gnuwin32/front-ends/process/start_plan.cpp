#include "start_plan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "argument_split.h"
#include "ascii_case.h"
#include "exit_status.h"
#include "interpreter_rules.h"
#include "search_order.h"
#include "tool_provider.h"

namespace {

std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool isBatchFile(const std::string &file) {
  return ends_with_ignoring_case(file, ".bat") || ends_with_ignoring_case(file, ".cmd");
}

bool hasUnpairedQuote(std::string_view text) {
  return std::count(text.begin(), text.end(), '"') % 2 != 0;
}

/// The texts of a line for the interpreter besides the file: what follows it,
/// and the passed-on arguments.
struct InterpreterTexts {
  std::string userText;                  ///< the rest of the user's command word, as written
  std::vector<std::string> commandArgs;  ///< the command's own arguments
};

/// The interpreter's settings for a line that runs file with these texts:
/// asked of the system only when some text of the line depends on them.
InterpreterSettings settingsFor(const SystemView &view, const std::string &file,
                                const InterpreterTexts &texts,
                                const std::vector<std::string> &args) {
  bool needed = depends_on_interpreter_settings(file);
  for (const auto &arg : texts.commandArgs)
    needed = needed || depends_on_interpreter_settings(arg);
  for (const auto &arg : args)
    needed = needed || depends_on_interpreter_settings(arg);
  if (!needed)
    return {};
  InterpreterSettings settings = view.interpreterSettings();
  settings.expandsParametersAgain = isBatchFile(file) && view.underWine();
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
std::string refusedText(const InterpreterLine &built, const StartPlan &plan, const Child &child,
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
  return "the file \"" + visible(plan.program) + "\"";
}

void refuse(StartPlan &plan, std::string message, int status) {
  plan.route = StartRoute::Refused;
  plan.message = std::move(message);
  plan.status = status;
}

/// "unable to run ...: <what> <reason>, so it cannot be passed on unchanged".
std::string cannotPass(const std::string &program, const std::string &what,
                       std::string_view reason) {
  return "unable to run \"" + program + "\": " + what + " " + std::string(reason) +
         ", so it cannot be passed on unchanged: nothing was started\n";
}

/// Takes the interpreter's line, or refuses the plan naming the text that
/// cannot be passed on.
void takeInterpreterLine(StartPlan &plan, const InterpreterLine &built, const Child &child,
                         const SystemView &view, const InterpreterTexts &texts = {}) {
  if (!built.reason.empty())
    return refuse(plan,
                  cannotPass(plan.program, refusedText(built, plan, child, texts), built.reason),
                  kArgumentRefused);
  // The interpreter runs nothing of a longer line (Windows says "The command
  // line is too long."), so it is refused here, before anything starts.
  if (built.line.size() > kInterpreterLineLimit)
    return refuse(plan, "command line too long\n", kLineTooLong);
  plan.line = built.line;
  plan.route = StartRoute::Interpreter;
  // COMSPEC when it names an existing file by an absolute path, else cmd.exe
  // of the system folder. Never looked for by name, which would find a
  // cmd.exe planted in the current folder first.
  std::string comspec = view.variable("COMSPEC");
  if (!comspec.empty() && is_absolute_folder(comspec) && view.isFile(comspec)) {
    plan.interpreter = comspec;
    return;
  }
  std::string system = view.systemFolder();
  plan.interpreter = (system.empty() ? std::string("C:\\Windows\\System32") : system) + "\\cmd.exe";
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
void runFileThroughInterpreter(StartPlan &plan, const Child &child, const SystemView &view) {
  plan.found += ", run by the command interpreter";
  plan.program = withoutVerbatimPrefix(plan.program);
  InterpreterTexts texts;
  if (child.search == ProgramSearch::CommandWord)
    texts.userText = restOfWord(child.program);
  else
    texts.commandArgs = split_command_text(child.fixed);
  takeInterpreterLine(plan,
                      interpreter_line_for_file(plan.program, texts.userText, texts.commandArgs,
                                                child.separator, child.args,
                                                settingsFor(view, plan.program, texts, child.args)),
                      child, view, texts);
}

/// The user's command word goes to the interpreter as written (running it is
/// the job); only the passed-on arguments are escaped. Unless the word is a
/// built-in that runs nothing else, it may hand them to a batch file, whose
/// parameters Wine's interpreter expands once more.
void runWordThroughInterpreter(StartPlan &plan, const Child &child, const SystemView &view,
                               const char *found, bool mayRunABatchFile = true) {
  plan.found = found;
  InterpreterSettings settings = settingsFor(view, {}, {}, child.args);
  settings.expandsParametersAgain = mayRunABatchFile && view.underWine();
  takeInterpreterLine(
      plan, interpreter_line_for_word(child.program, child.separator, child.args, settings), child,
      view);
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
/// word) can be a built-in or the interpreter's syntax. A name to search for
/// is taken as the system reads it ("tool.bat." is tool.bat).
ClassifiedWord classify(const Child &child, const ChildLine &line) {
  if (child.search == ProgramSearch::Installed)
    return {WordKind::Installed, withBackslashes(child.program), true};
  bool userNamed = child.search == ProgramSearch::CommandWord;
  ClassifiedWord word;
  word.name = userNamed ? program_word(line.forProgram).name : child.program;
  word.hasPlace = word.name.find_first_of("\\/:") != std::string::npos;
  if (userNamed && !word.hasPlace && is_interpreter_builtin(word.name))
    word.kind = WordKind::Builtin;
  else if (userNamed && holds_interpreter_syntax(child.program))
    word.kind = isOneName(child.program) ? WordKind::ProgramNameOrSyntax
                                         : WordKind::InterpreterSyntax;
  if (word.kind == WordKind::ProgramName) {
    word.name = as_system_reads(word.name);
    word.hasPlace = word.name.find_first_of("\\/:") != std::string::npos;
  }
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
std::optional<FoundProgram> searchProgram(const ClassifiedWord &word, bool userNamed, bool cwdFirst,
                                          const SystemView &view) {
  for (const auto &candidate : search_candidates(word.name, cwdFirst, userNamed,
                                                 view.variable("PATH"), view.variable("PATHEXT"))) {
    if (!view.isFile(candidate))
      continue;
    bool inCwd = candidate.starts_with(".\\");
    return FoundProgram{view.fullPath(candidate), word.hasPlace ? "named with its folder"
                                                  : inCwd       ? "found in the current directory"
                                                                : "found on PATH"};
  }
  return std::nullopt;
}

/// The route of a program name: the file the search finds, started directly
/// or through the interpreter; else, for one name in the interpreter's syntax,
/// the interpreter; else not found.
void routeSearchedName(StartPlan &plan, const Child &child, const ClassifiedWord &word,
                       const SystemView &view) {
  bool userNamed = child.search == ProgramSearch::CommandWord;
  bool cwdFirst = userNamed && view.currentDirectoryBelongs(word.name);
  if (std::optional<FoundProgram> found = searchProgram(word, userNamed, cwdFirst, view)) {
    plan.program = found->path;
    plan.found = found->where;
    if (is_directly_startable(plan.program))
      plan.route = StartRoute::Direct;
    else
      runFileThroughInterpreter(plan, child, view);
    return;
  }
  // Not a program: the one name is the interpreter's ("prog>out.txt",
  // "@echo", "echo.").
  if (word.kind == WordKind::ProgramNameOrSyntax) {
    plan.program = child.program;
    runWordThroughInterpreter(plan, child, view, "in the command interpreter's own syntax");
    return;
  }
  plan.route = StartRoute::NotFound;
  plan.found = cwdFirst ? "not found in the current directory or on PATH" : "not found on PATH";
  plan.message = tool_not_found_message(plan.program);
  plan.status = kRunNotStarted;
}

/// The command's own text of a tool's line ("sh gh\".sh") with an unpaired
/// double quote, before passed arguments: a program reading its line would
/// take the arguments into that text, and the interpreter would leave them
/// outside its quotes. Refused the same way on both routes.
bool refuseUnpairedFixedText(StartPlan &plan, const Child &child) {
  if (child.search == ProgramSearch::CommandWord || child.args.empty() ||
      !hasUnpairedQuote(child.fixed))
    return false;
  refuse(plan,
         cannotPass(plan.program,
                    "the command's text \"" + visible(withoutLeadingBlanks(child.fixed)) + "\"",
                    "holds an unpaired double quote, which would take the arguments after it "
                    "into its own text"),
         kArgumentRefused);
  return true;
}

}  // namespace

std::string as_system_reads(std::string name) {
  constexpr std::string_view kDataStream = "::$DATA";
  if (name.size() > kDataStream.size() && ends_with_ignoring_case(name, kDataStream))
    name.resize(name.size() - kDataStream.size());
  std::size_t last = name.find_last_of("\\/:") + 1;  // 0 when there is no folder
  std::size_t end = name.find_last_not_of(". ");
  // A last name of dots alone ("..") names a folder: it stays as written.
  if (end != std::string::npos && end >= last && name.find_first_not_of('.', last) <= end)
    name.resize(end + 1);
  return name;
}

StartPlan plan_start(const Child &child, const SystemView &view) {
  StartPlan plan;
  std::optional<ChildLine> line = render_child(child);
  if (!line) {
    plan.program = child.program;
    refuse(plan, "command line too long\n", kLineTooLong);
    return plan;
  }
  plan.line = line->forProgram;
  ClassifiedWord word = classify(child, *line);
  plan.program = word.name;
  switch (word.kind) {
    case WordKind::Installed:
      plan.route = StartRoute::Direct;
      plan.found = "a program of the installation";
      break;
    case WordKind::Builtin:
      runWordThroughInterpreter(plan, child, view, "a command built into the command interpreter",
                                builtinMayRunAnother(child.program, word.name));
      break;
    case WordKind::InterpreterSyntax:
      plan.program = child.program;
      runWordThroughInterpreter(plan, child, view, "in the command interpreter's own syntax");
      break;
    case WordKind::ProgramName:
    case WordKind::ProgramNameOrSyntax:
      routeSearchedName(plan, child, word, view);
      break;
  }
  if (plan.route == StartRoute::Direct || plan.route == StartRoute::Interpreter)
    refuseUnpairedFixedText(plan, child);
  if (plan.route == StartRoute::Direct) {
    plan.file = plan.program;
    plan.commandLine = plan.line;
  } else if (plan.route == StartRoute::Interpreter) {
    // As the C runtime's system() hands a line to the interpreter: "/c" and
    // the line as it is.
    plan.file = plan.interpreter;
    plan.commandLine = "\"" + plan.interpreter + "\" /c " + plan.line;
  }
  return plan;
}

bool refused_for_bound(const StartPlan &plan) {
  return plan.route == StartRoute::Refused && plan.line.empty();
}

std::string plan_how(const StartPlan &plan) {
  switch (plan.route) {
    case StartRoute::Direct:
      return "directly, in a job that ends it when this program ends";
    case StartRoute::Interpreter:
      return "through the command interpreter " + plan.interpreter +
             ", in a job that ends it when this program ends";
    case StartRoute::Refused:
      return "not started: the line cannot be given to the command interpreter";
    case StartRoute::NotFound:
      break;
  }
  return "not started: the program was not found";
}
