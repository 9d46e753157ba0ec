// The plan of a start on a machine of the test's own: which file the search
// finds (folders of PATH in order, PATHEXT in order, the current folder first
// unless the system leaves it out, relative entries only for a command word),
// which route it takes, the exact line, and what is refused before anything
// starts.
#include "start_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "exit_status.h"
#include "tool_provider.h"

namespace {

constexpr const char *kCwd = "C:\\work";

/// A path as the file system of the fake machine opens it: made absolute
/// against kCwd, its last name's trailing dots and blanks and a final
/// "::$DATA" dropped, as Windows does, and compared without regard to case.
std::string opened(std::string path) {
  if (path.starts_with(".\\"))
    path = std::string(kCwd) + path.substr(1);
  else if (!(path.size() > 2 && path[1] == ':'))
    path = std::string(kCwd) + "\\" + path;
  if (ends_with_ignoring_case(path, "::$DATA"))
    path.resize(path.size() - 7);
  while (!path.empty() && (path.back() == '.' || path.back() == ' '))
    path.pop_back();
  for (char &c : path)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

struct Machine {
  std::vector<std::string> files;
  std::string path = "C:\\bin;C:\\tools";
  std::string pathext;
  bool cwdBelongs = true;
  std::string comspec;
  mutable int settingsRead = 0;

  SystemView view() const {
    SystemView v;
    v.isFile = [this](const std::string &p) {
      for (const auto &f : files)
        if (opened(f) == opened(p))
          return true;
      return false;
    };
    v.fullPath = [](const std::string &p) {
      std::string full = p.starts_with(".\\")          ? std::string(kCwd) + p.substr(1)
                         : p.size() > 2 && p[1] == ':' ? p
                                                       : std::string(kCwd) + "\\" + p;
      while (!full.empty() && (full.back() == '.' || full.back() == ' '))
        full.pop_back();
      return full;
    };
    v.currentDirectoryBelongs = [this](const std::string &) { return cwdBelongs; };
    v.interpreterSettings = [this] {
      settingsRead++;
      return InterpreterSettings{};
    };
    v.variable = [this](const char *name) {
      std::string_view n = name;
      return n == "PATH" ? path : n == "PATHEXT" ? pathext : n == "COMSPEC" ? comspec : "";
    };
    v.systemFolder = [] { return std::string("C:\\windows\\system32"); };
    v.underWine = [] { return false; };
    return v;
  }
};

Child word(std::string program, std::vector<std::string> args = {}) {
  Child c;
  c.program = std::move(program);
  c.search = ProgramSearch::CommandWord;
  c.quoteProgram = false;
  c.args = std::move(args);
  return c;
}

Child tool(std::string program, std::string fixed, std::vector<std::string> args = {}) {
  Child c;
  c.program = std::move(program);
  c.search = ProgramSearch::PathOnly;
  c.quoteProgram = false;
  c.fixed = std::move(fixed);
  c.args = std::move(args);
  return c;
}

Child installed(std::string program, std::vector<std::string> args = {}) {
  Child c;
  c.program = std::move(program);
  c.args = std::move(args);
  return c;
}

struct Row {
  const char *what;
  Child child;
  Machine machine;
  StartRoute route;
  std::string program;  ///< the file that runs, or what was looked for
  std::string found;    ///< empty: not compared
  std::string line;     ///< empty: not compared
};

const char *routeName(StartRoute r) {
  switch (r) {
    case StartRoute::Direct:
      return "Direct";
    case StartRoute::Interpreter:
      return "Interpreter";
    case StartRoute::NotFound:
      return "NotFound";
    case StartRoute::Refused:
      return "Refused";
  }
  return "?";
}

void expectRows(const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    StartPlan plan = plan_start(row.child, row.machine.view());
    EXPECT_STREQ(routeName(plan.route), routeName(row.route)) << row.what << ": " << plan.message;
    // The search's spelling of the extension is PATHEXT's.
    EXPECT_TRUE(equals_ignoring_case(plan.program, row.program))
        << row.what << ": " << plan.program << " is not " << row.program;
    if (!row.found.empty()) {
      EXPECT_EQ(plan.found, row.found) << row.what;
    }
    if (!row.line.empty()) {
      EXPECT_EQ(plan.line, row.line) << row.what;
    }
  }
}

Machine with(std::vector<std::string> files, std::string path = "C:\\bin;C:\\tools",
             std::string pathext = "", bool cwd = true) {
  Machine m;
  m.files = std::move(files);
  m.path = std::move(path);
  m.pathext = std::move(pathext);
  m.cwdBelongs = cwd;
  return m;
}

constexpr const char *kOnPath = "found on PATH";
constexpr const char *kInCwd = "found in the current directory";

// The order a program name is looked for in, as LookPath-style tables give
// it: the current folder, then each folder of PATH, each with the name as
// written (when it has an extension) before the extensions of PATHEXT.
TEST(StartPlan, SearchOrder) {
  expectRows({
      {"current folder first", word("make", {"-j4"}),
       with({"C:\\work\\make.exe", "C:\\bin\\make.exe"}), StartRoute::Direct, "C:\\work\\make.exe",
       kInCwd, "make \"-j4\""},
      {"current folder left out", word("make"),
       with({"C:\\work\\make.exe", "C:\\bin\\make.exe"}, "C:\\bin", "", false), StartRoute::Direct,
       "C:\\bin\\make.exe", kOnPath, "make"},
      {"PATH in its order", word("make"), with({"C:\\tools\\make.exe", "C:\\bin\\make.exe"}),
       StartRoute::Direct, "C:\\bin\\make.exe", kOnPath, ""},
      {"an earlier folder before an earlier extension", word("make"),
       with({"C:\\bin\\make.bat", "C:\\tools\\make.exe"}), StartRoute::Interpreter,
       "C:\\bin\\make.bat", "found on PATH, run by the command interpreter", ""},
      {"PATHEXT by default: .exe before .bat", word("make"),
       with({"C:\\bin\\make.bat", "C:\\bin\\make.exe"}), StartRoute::Direct, "C:\\bin\\make.exe",
       kOnPath, ""},
      {"PATHEXT in its own order", word("make"),
       with({"C:\\bin\\make.bat", "C:\\bin\\make.exe"}, "C:\\bin", ".BAT;.EXE"),
       StartRoute::Interpreter, "C:\\bin\\make.bat", "", ""},
      {"PATHEXT of other case", word("make"), with({"C:\\bin\\make.exe"}, "C:\\bin", ".exe"),
       StartRoute::Direct, "C:\\bin\\make.exe", "", ""},
      {"the name as written before name+extension", word("tool.bat"),
       with({"C:\\bin\\tool.bat.exe", "C:\\bin\\tool.bat"}), StartRoute::Interpreter,
       "C:\\bin\\tool.bat", "", ""},
      {"an extension outside PATHEXT, as written", word("prog.py"), with({"C:\\bin\\prog.py"}),
       StartRoute::Interpreter, "C:\\bin\\prog.py", "", ""},
      {"a quoted entry holding ';'", word("make"),
       with({"C:\\semi;colon\\make.exe"}, "\"C:\\semi;colon\";C:\\bin"), StartRoute::Direct,
       "C:\\semi;colon\\make.exe", kOnPath, ""},
      {"an entry's trailing separator", word("make"), with({"C:\\bin\\make.exe"}, "C:\\bin\\\\"),
       StartRoute::Direct, "C:\\bin\\make.exe", "", ""},
      {"empty entries skipped", word("make"), with({"C:\\bin\\make.exe"}, ";;C:\\bin;"),
       StartRoute::Direct, "C:\\bin\\make.exe", "", ""},
      {"named with its folder: there only", word("C:\\x\\prog"),
       with({"C:\\x\\prog.exe", "C:\\bin\\prog.exe"}), StartRoute::Direct, "C:\\x\\prog.exe",
       "named with its folder", ""},
      {"a relative folder: where it points, also without the current folder", word(".\\prog"),
       with({"C:\\work\\prog.exe"}, "C:\\bin", "", false), StartRoute::Direct, "C:\\work\\prog.exe",
       "named with its folder", ""},
      {"nowhere", word("nothere"), with({}), StartRoute::NotFound, "nothere",
       "not found in the current directory or on PATH", ""},
      {"nowhere, current folder left out", word("nothere"), with({}, "C:\\bin", "", false),
       StartRoute::NotFound, "nothere", "not found on PATH", ""},
  });
}

// PATH's relative entries ("bin", ".") lead back into the current folder:
// followed for a program the user names, never for a tool the system names.
TEST(StartPlan, RelativeEntries) {
  expectRows({
      {"a command word follows a relative entry", word("rel"),
       with({"C:\\work\\bin\\rel.exe"}, "bin;C:\\tools"), StartRoute::Direct,
       "C:\\work\\bin\\rel.exe", kOnPath, ""},
      {"a tool skips it", tool("sh", " x.sh"),
       with({"C:\\work\\bin\\sh.exe", "C:\\tools\\sh.exe"}, "bin;C:\\tools"), StartRoute::Direct,
       "C:\\tools\\sh.exe", kOnPath, "sh x.sh"},
      {"a tool skips '.'", tool("sh", " x.sh"), with({"C:\\work\\sh.exe"}, ".;C:\\tools"),
       StartRoute::NotFound, "sh", "not found on PATH", ""},
      {"a tool never looks in the current folder", tool("perl", " x.pl"),
       with({"C:\\work\\perl.exe"}), StartRoute::NotFound, "perl", "", ""},
  });
  StartPlan missing = plan_start(tool("sh", " x.sh"), with({}).view());
  EXPECT_EQ(missing.status, kRunNotStarted);
  EXPECT_EQ(missing.message, tool_not_found_message("sh"));
}

// A batch file however it is spelled goes through the interpreter by the
// path found; the spellings that Windows opens as the same file (a trailing
// dot, dots or blank, the file's own data stream) find it as that file.
TEST(StartPlan, BatchSpellings) {
  Machine bat = with({"C:\\bin\\tool.bat", "C:\\bin\\prog.exe", "C:\\bin\\run.cmd"});
  for (const char *spelling :
       {"tool", "tool.bat", "TOOL.BAT", "Tool.Bat", "tool.bat.", "tool.bat..", "tool.bat ",
        "tool.bat. .", "tool.bat::$DATA", "tool.BAT::$data"}) {
    StartPlan plan = plan_start(word(spelling, {"a b"}), bat.view());
    EXPECT_EQ(plan.route, StartRoute::Interpreter) << spelling << ": " << plan.message;
    EXPECT_TRUE(equals_ignoring_case(plan.program, "C:\\bin\\tool.bat")) << spelling;
    EXPECT_EQ(plan.interpreter, "C:\\windows\\system32\\cmd.exe") << spelling;
    EXPECT_EQ(plan.file, plan.interpreter);
    EXPECT_TRUE(plan.line.ends_with(" \"a b\"\"")) << spelling << ": " << plan.line;
  }
  for (const char *spelling : {"run", "run.cmd", "RUN.CMD", "run.cmd."})
    EXPECT_EQ(plan_start(word(spelling), bat.view()).route, StartRoute::Interpreter) << spelling;
  for (const char *spelling : {"prog", "prog.exe", "PROG.EXE", "prog.exe.", "prog.exe::$DATA"}) {
    StartPlan plan = plan_start(word(spelling, {"x"}), bat.view());
    EXPECT_EQ(plan.route, StartRoute::Direct) << spelling;
    EXPECT_TRUE(equals_ignoring_case(plan.file, "C:\\bin\\prog.exe")) << spelling;
  }
  // A last name of dots alone names a folder, and a stream other than the
  // file's data is not the file.
  EXPECT_EQ(as_system_reads(".."), "..");
  EXPECT_EQ(as_system_reads("a\\.."), "a\\..");
  EXPECT_EQ(as_system_reads("tool.bat:other"), "tool.bat:other");
  EXPECT_EQ(as_system_reads("::$DATA"), "::$DATA");
  EXPECT_EQ(plan_start(word("tool.bat:other"), bat.view()).route, StartRoute::NotFound);
}

// What only the interpreter runs, and by which interpreter.
TEST(StartPlan, InterpreterRoutes) {
  Machine m = with({"C:\\bin\\tool.bat", "C:\\W\\cmd.exe"});
  StartPlan echo = plan_start(word("echo", {"hi"}), m.view());
  EXPECT_EQ(echo.route, StartRoute::Interpreter);
  EXPECT_EQ(echo.found, "a command built into the command interpreter");
  EXPECT_EQ(echo.line, "\"echo \"hi\"\"");
  EXPECT_EQ(echo.commandLine, "\"C:\\windows\\system32\\cmd.exe\" /c \"echo \"hi\"\"");
  EXPECT_EQ(plan_start(word("prog>out.txt"), m.view()).found,
            "in the command interpreter's own syntax");

  m.comspec = "C:\\W\\cmd.exe";
  EXPECT_EQ(plan_start(word("tool"), m.view()).interpreter, "C:\\W\\cmd.exe");
  m.comspec = "cmd.exe";  // relative: never looked for by name
  EXPECT_EQ(plan_start(word("tool"), m.view()).interpreter, "C:\\windows\\system32\\cmd.exe");
  m.comspec = "C:\\missing\\cmd.exe";
  EXPECT_EQ(plan_start(word("tool"), m.view()).interpreter, "C:\\windows\\system32\\cmd.exe");

  // The registry is asked only for a line whose text depends on it.
  m.settingsRead = 0;
  plan_start(word("tool", {"plain"}), m.view());
  EXPECT_EQ(m.settingsRead, 0);
  plan_start(word("tool", {"100%"}), m.view());
  EXPECT_EQ(m.settingsRead, 1);
}

// A program of the installation is started directly by its path, with its
// line as the program reads it.
TEST(StartPlan, InstalledProgram) {
  StartPlan plan = plan_start(
      installed("C:\\Vek/bin/x64/Vekterm.exe", {"--vanilla", "my file.txt"}), Machine{}.view());
  EXPECT_EQ(plan.route, StartRoute::Direct);
  EXPECT_EQ(plan.program, "C:\\Vek\\bin\\x64\\Vekterm.exe");
  EXPECT_EQ(plan.found, "a program of the installation");
  EXPECT_EQ(plan.line, "\"C:\\Vek/bin/x64/Vekterm.exe\" \"--vanilla\" \"my file.txt\"");
  EXPECT_EQ(plan.commandLine, plan.line);
  EXPECT_EQ(plan_how(plan), "directly, in a job that ends it when this program ends");
}

// Refusals, each with its status and nothing to start.
TEST(StartPlan, Refusals) {
  // Over the line's bound: refused before any line exists.
  StartPlan tooLong = plan_start(installed("C:\\V\\x.exe", {std::string(9900, 'a')}),
                                 Machine{}.view());
  EXPECT_EQ(tooLong.route, StartRoute::Refused);
  EXPECT_EQ(tooLong.status, kLineTooLong);
  EXPECT_EQ(tooLong.message, "command line too long\n");
  EXPECT_TRUE(refused_for_bound(tooLong));

  // Over the interpreter's 8,191 characters: refused, the line kept for the trace.
  Machine bat = with({"C:\\bin\\tool.bat"});
  StartPlan overInterpreter = plan_start(word("tool", {std::string(8200, 'a')}), bat.view());
  EXPECT_EQ(overInterpreter.route, StartRoute::Refused);
  EXPECT_EQ(overInterpreter.status, kLineTooLong);
  EXPECT_FALSE(refused_for_bound(overInterpreter));

  StartPlan lineBreak = plan_start(word("tool", {"ok", "a\nb"}), bat.view());
  EXPECT_EQ(lineBreak.status, kArgumentRefused);
  EXPECT_NE(lineBreak.message.find("argument 2 (\"a\\nb\") holds a line break"), std::string::npos)
      << lineBreak.message;

  // A .sh word with an unpaired double quote, arguments after it: one rule
  // for sh.exe (which would take them into the word) and sh.bat (whose
  // interpreter line would leave them outside its quotes).
  for (const char *sh : {"C:\\bin\\sh.EXE", "C:\\bin\\sh.BAT"}) {
    Machine m = with({sh});
    StartPlan quote = plan_start(tool("sh", " gh\".sh", {"arg", "1"}), m.view());
    EXPECT_EQ(quote.route, StartRoute::Refused) << sh;
    EXPECT_EQ(quote.status, kArgumentRefused) << sh;
    EXPECT_EQ(quote.message, std::string("unable to run \"") + sh +
                                 "\": the command's text \"gh\".sh\" holds an unpaired double "
                                 "quote, which would take the arguments after it into its own "
                                 "text, so it cannot be passed on unchanged: nothing was started\n")
        << sh;
    // Without arguments nothing is taken in: it runs as written.
    EXPECT_NE(plan_start(tool("sh", " gh\".sh"), m.view()).route, StartRoute::Refused) << sh;
    EXPECT_NE(plan_start(tool("sh", " \"g h\".sh", {"x"}), m.view()).route, StartRoute::Refused)
        << sh;
  }
}

}  // namespace
