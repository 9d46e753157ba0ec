// The winpty restart: which argument vectors ask for an interactive run, and
// the restart line (its exact form, and every argument surviving).
#include "winpty_restart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter_model.h"
#include "interpreter_rules.h"

namespace {

struct Argv {
  std::vector<std::string> text;
  std::vector<char *> ptrs;
  explicit Argv(std::vector<std::string> args) : text(std::move(args)) {
    for (auto &a : text)
      ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
  }
  int argc() const { return int(text.size()); }
  char **argv() { return ptrs.data(); }
};

/// The restart's line as it is handed to the command interpreter's rule.
std::string restartLine(Argv &v) {
  std::optional<ChildLine> line = render_child(winpty_restart_child(v.argc(), v.argv()));
  return line ? line->forInterpreter : "(refused)";
}

struct DecisionCase {
  std::vector<std::string> args;  // after the program path
  bool interactive;
};

TEST(WinptyDecision, LastDecidingArgumentWins) {
  const DecisionCase cases[] = {
      {{}, true},
      {{"--vanilla", "x"}, true},
      {{"-e", "x"}, false},
      {{"-f", "x"}, false},
      {{"--file"}, false},
      {{"--file=x"}, true},  // only the exact word counts
      {{"--file", "--ess"}, true},
      {{"-f", "x", "--ess"}, true},
      {{"-e", "--ess"}, false},  // "--ess" is the operand of -e
      {{"-f", "--ess"}, false},
      {{"--ess", "-e", "x"}, false},
      {{"-e"}, false},  // the skip runs past the end
      {{"-f"}, false},
      {{"--args", "-e", "x"}, false},  // script arguments are examined too
      {{"--ess", "--file"}, false},
  };
  for (const auto &c : cases) {
    std::vector<std::string> all = {"C:\\Vek\\bin\\x64\\Vekterm.exe"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    Argv v(all);
    std::string shown;
    for (const auto &a : c.args)
      shown += "[" + a + "]";
    EXPECT_EQ(restart_is_interactive(v.argc(), v.argv()), c.interactive) << shown;
  }
}

TEST(WinptyDecision, ProgramPathIsExaminedToo) {
  Argv v({"-e", "--ess"});
  EXPECT_FALSE(restart_is_interactive(v.argc(), v.argv()));
}

TEST(WinptyLine, Form) {
  struct Case {
    std::vector<std::string> args;
    const char *line;
  };
  const Case cases[] = {
      {{"P"}, "\"\"winpty.exe\" \"P\"\""},
      {{"C:\\Vek\\Vekterm.exe", "A"}, "\"\"winpty.exe\" \"C:\\Vek\\Vekterm.exe\" \"A\"\""},
      {{"P", ""}, "\"\"winpty.exe\" \"P\" \"\"\""},
      {{"P", "a\"b", "C:\\dir\\"}, "\"\"winpty.exe\" \"P\" \"a\\\"b\" \"C:\\dir\\\\\"\""},
  };
  for (const auto &c : cases) {
    Argv v(c.args);
    EXPECT_EQ(restartLine(v), c.line);
  }
}

TEST(WinptyLine, InterpreterFormLeavesWinptyAndQuotedArguments) {
  Argv v({"C:\\Program Files\\Vek\\Vekterm.exe", "say \"hi\" & echo x", "%PATH%"});
  std::string inner = interpreter_strip_outer_quotes(restartLine(v));
  EXPECT_EQ(inner,
            "\"winpty.exe\" \"C:\\Program Files\\Vek\\Vekterm.exe\" \"say \\\"hi\\\" & echo x\" "
            "\"%PATH%\"");
  EXPECT_EQ(program_word(inner).name, "winpty.exe");
}

TEST(WinptyRestart, LeavesTheConsoleEventsAlone) {
  // winpty takes Ctrl-C in the console it makes; the restarting process keeps
  // no handler of its own while it waits.
  EXPECT_FALSE(kWinptyRestartLeavesConsole);
}

}  // namespace
