// The plan of a start against the tests' own model of Windows' search and of
// the command interpreter: the plan finds the file that Windows would find
// (or nothing when it would find nothing), starts an .exe or .com directly
// with the line the program reads, hands anything else to the interpreter by
// its full path with a line from which each argument comes back whole and
// nothing acts, and refuses only what cannot arrive unchanged.
//
// Input: a flags byte, then bytes that pick the machine's files, PATH,
// PATHEXT and the name from small sets (so that names and files meet), then
// the passed-on arguments, each ended by a NUL.
#include <algorithm>
#include <optional>

#include "argv_rules.h"
#include "fuzz_input.h"
#include "interpreter_model.h"
#include "interpreter_rules.h"
#include "start_plan.h"

namespace {

constexpr const char *kFolders[] = {"C:\\work",       "C:\\bin",   "C:\\tools", "bin",
                                    "C:\\semi;colon", "C:\\bin\\", ".",         "C:\\100%"};
constexpr const char *kStems[] = {"make", "tool", "run", "Tool"};
constexpr const char *kExtensions[] = {".exe", ".bat", ".cmd", ".com", ".EXE", ".py", ""};
constexpr const char *kSuffixes[] = {"", "", "", ".", "..", " ", "::$DATA", "::$data", ". "};
constexpr const char *kPathexts[] = {"", ".BAT;.EXE", ".exe", ".COM;.EXE;.BAT;.CMD;.PY"};

/// The bytes as a reader of small choices; 0 once they run out.
class Picks {
 public:
  Picks(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  template <std::size_t N>
  const char *from(const char *const (&table)[N]) {
    return table[next() % N];
  }
  std::size_t used() const { return at_; }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string folderPath(const std::string &folder) {
  return folder == "." ? "C:\\work" : folder == "bin" ? "C:\\work\\bin" : folder;
}

/// The line's arguments after the file, as the interpreter reads the line
/// and the program splits it; std::nullopt when something in it would act.
std::optional<std::vector<std::string>> argumentsThroughInterpreter(const std::string &line,
                                                                    const std::string &file) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"')
    return std::nullopt;
  std::optional<std::string> expanded = interpreter_expand_percents(
      line.substr(1, line.size() - 2));
  if (!expanded || !interpreter_nothing_live(*expanded))
    return std::nullopt;
  std::optional<std::string> head = interpreter_expand_percents(file);
  if (!head || !expanded->starts_with("\"" + *head + "\""))
    return std::nullopt;
  return split_arguments(expanded->substr(head->size() + 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Picks picks(data, std::min<std::size_t>(size, 24));
  unsigned flags = picks.next();
  SearchMachine machine;
  machine.currentFolderFirst = flags & 1;
  bool tool = flags & 2;  // a tool the system names, else a word the user wrote
  machine.relativeEntries = !tool;
  for (unsigned n = picks.next() % 5; n > 0; n--)
    machine.files.push_back(folderPath(picks.from(kFolders)) + "\\" + picks.from(kStems) +
                            picks.from(kExtensions));
  for (unsigned n = picks.next() % 4; n > 0; n--) {
    std::string folder = picks.from(kFolders);
    bool quoted = folder.find(';') != std::string::npos || (picks.next() & 1);
    machine.path += (quoted ? "\"" + folder + "\"" : folder) + (picks.next() & 1 ? ";;" : ";");
  }
  machine.pathext = picks.from(kPathexts);
  std::string name = std::string(picks.from(kStems)) + picks.from(kExtensions);
  if (!tool)
    name += picks.from(kSuffixes);
  if (flags & 4)
    name = folderPath(picks.from(kFolders)) + "\\" + name;
  // A word in the interpreter's own syntax goes to it when no file is found:
  // the model has no such route.
  if (!tool && holds_interpreter_syntax(name))
    return 0;
  InterpreterSettings settings{(flags & 8) == 0, (flags & 16) != 0, false};
  bool wine = flags & 32;

  Child child;
  child.program = name;
  child.search = tool ? ProgramSearch::PathOnly : ProgramSearch::CommandWord;
  child.quoteProgram = false;
  child.bound = LineBound::Unbounded;
  std::vector<std::string> parts = split_at_nul(data + picks.used(), size - picks.used());
  child.args.assign(parts.begin() + 1, parts.end());

  SystemView view;
  view.isFile = [&](const std::string &p) { return machine_opens(machine, p).has_value(); };
  view.fullPath = [](const std::string &p) {
    return p.starts_with(".\\")          ? "C:\\work" + p.substr(1)
           : p.size() > 1 && p[1] == ':' ? p
                                         : "C:\\work\\" + p;
  };
  view.currentDirectoryBelongs = [&](const std::string &) { return machine.currentFolderFirst; };
  view.interpreterSettings = [&] { return settings; };
  view.variable = [&](const char *name) {
    std::string_view n = name;
    return n == "PATH" ? machine.path : n == "PATHEXT" ? machine.pathext : std::string();
  };
  view.systemFolder = [] { return std::string("C:\\windows\\system32"); };
  view.underWine = [&] { return wine; };

  StartPlan plan = plan_start(child, view);
  machine.currentFolderFirst = machine.currentFolderFirst && !tool;
  std::optional<std::string> expected = windows_search(machine, name);
  if (!expected) {
    FUZZ_CHECK(plan.route == StartRoute::NotFound);
    FUZZ_CHECK(plan.status == kRunNotStarted && !plan.message.empty());
    return 0;
  }
  FUZZ_CHECK(plan.route != StartRoute::NotFound);
  FUZZ_CHECK(machine_opens(machine, plan.program) == expected);
  if (windows_starts_directly(*expected)) {
    FUZZ_CHECK(plan.route == StartRoute::Direct);
    FUZZ_CHECK(plan.file == plan.program);
    // The program reads its own line: each argument comes back whole.
    std::vector<std::string> read = split_arguments(plan.commandLine);
    FUZZ_CHECK(!read.empty());
    FUZZ_CHECK(std::vector<std::string>(read.begin() + 1, read.end()) == child.args);
    return 0;
  }
  // Anything else goes through the interpreter, or is refused for an
  // argument that cannot pass it unchanged.
  bool batch = expected->size() >= 4 &&
               (expected->ends_with(".bat") || expected->ends_with(".cmd") ||
                expected->ends_with(".BAT") || expected->ends_with(".CMD"));
  InterpreterSettings forArgs = settings;
  forArgs.expandsParametersAgain = wine && batch;
  bool refusable = !interpreter_refusal(plan.program, settings).empty();
  for (const auto &arg : child.args)
    refusable = refusable || !interpreter_refusal(arg, forArgs).empty();
  if (plan.route == StartRoute::Refused) {
    FUZZ_CHECK(plan.status == kArgumentRefused || plan.status == kLineTooLong);
    FUZZ_CHECK(plan.status == kLineTooLong || refusable);
    return 0;
  }
  FUZZ_CHECK(!refusable);
  FUZZ_CHECK(plan.route == StartRoute::Interpreter);
  FUZZ_CHECK(plan.interpreter == "C:\\windows\\system32\\cmd.exe");
  FUZZ_CHECK(plan.commandLine == "\"" + plan.interpreter + "\" /c " + plan.line);
  FUZZ_CHECK(plan.line.size() <= kInterpreterLineLimit);
  // What follows the file: the rest of the word as written (nothing for these
  // names), then each argument whole.
  std::optional<std::vector<std::string>> read = argumentsThroughInterpreter(plan.line,
                                                                             plan.program);
  FUZZ_CHECK(read);
  FUZZ_CHECK(*read == child.args);
  return 0;
}
