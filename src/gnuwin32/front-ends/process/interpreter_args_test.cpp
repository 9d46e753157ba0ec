// Arguments for the command interpreter: each is read back as its own text by
// the interpreter's rules (tests/pure/interpreter_model.h), or refused.
#include "interpreter_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argv_rules.h"
#include "hostile.h"
#include "interpreter_model.h"
#include "interpreter_rules.h"

namespace {

using Args = std::vector<std::string>;

// The project's hostile arguments, and what matters on this route besides.
const Args kHostile = [] {
  Args args = hostile_arguments();
  for (const char *more : {"report for x\\\" & del /q victim.txt & \\\"y.txt", "%%PATH%%", "50%",
                           "%cd:~,%", "%~1 %1 %*", "a,b;c=d", "J\xc3\xbcrgen", "\"\"", "\""})
    args.push_back(more);
  return args;
}();

// What a program receives when the batch file hands on %* or %1 ... %n (or
// "%~1"): each argument exactly, and no character of it acts on the line.
TEST(InterpreterArgs, EachArgumentComesBackThroughABatchFile) {
  InterpreterLine built = interpreter_line_for_file("C:\\t\\tool.bat", "", {}, " ", kHostile, {});
  ASSERT_TRUE(built.reason.empty());
  std::string inner = interpreter_strip_outer_quotes(built.line);
  std::optional<std::string> expanded = interpreter_expand_percents(inner);
  ASSERT_TRUE(expanded) << inner;
  EXPECT_TRUE(interpreter_nothing_live(*expanded)) << *expanded;
  const std::string head = "\"C:\\t\\tool.bat\" ";
  ASSERT_TRUE(expanded->starts_with(head)) << *expanded;
  std::string all = expanded->substr(head.size());
  EXPECT_EQ(split_arguments(all), kHostile);  // %*
  Args params = batch_parameters(all);
  ASSERT_EQ(params.size(), kHostile.size());
  for (std::size_t i = 0; i < params.size(); i++) {
    EXPECT_EQ(split_arguments(params[i]), Args{kHostile[i]}) << params[i];  // %n
    std::string unquoted = params[i].substr(1, params[i].size() - 2);       // %~n
    EXPECT_EQ(split_arguments("\"" + unquoted + "\""), Args{kHostile[i]}) << params[i];
  }
}

TEST(InterpreterArgs, WrittenForms) {
  const std::pair<const char *, const char *> cases[] = {
      {"x y", "\"x y\""},
      {"", "\"\""},
      {"a\"b & echo INJECTED", "\"a\"\"b & echo INJECTED\""},
      {"a\\\"b", "\"a\\\\\"\"b\""},
      {"trailing\\", "\"trailing\\\\\""},
      {"a\\b", "\"a\\b\""},
      {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
      {"!x! ^&^| (a)", "\"!x! ^&^| (a)\""},
  };
  for (const auto &[arg, written] : cases) {
    std::string line;
    append_interpreter_arg(line, arg);
    EXPECT_EQ(line, written) << arg;
  }
}

TEST(InterpreterArgs, WhatCannotBePassedIsRefused) {
  const InterpreterSettings defaults;
  const InterpreterSettings noExtensions{false, false};
  const InterpreterSettings delayed{true, true};
  struct Case {
    const char *arg;
    InterpreterSettings settings;
    bool refused;
  };
  const Case cases[] = {
      {"a\nb", defaults, true},          {"a\rb", defaults, true},     {"\n", delayed, true},
      {"50%", defaults, false},          {"50%", noExtensions, true},  {"50%", delayed, false},
      {"!x!", defaults, false},          {"!x!", noExtensions, false}, {"!x!", delayed, true},
      {"a\"b & c", noExtensions, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(!interpreter_refusal(c.arg, c.settings).empty(), c.refused) << c.arg;
  EXPECT_TRUE(depends_on_interpreter_settings("a%"));
  EXPECT_TRUE(depends_on_interpreter_settings("!"));
  EXPECT_FALSE(depends_on_interpreter_settings("a\"b & ^"));

  // The first argument that cannot be passed is named; nothing of a line.
  InterpreterLine built = interpreter_line_for_file("C:\\t\\tool.bat", "", {}, " ",
                                                    {"ok", "a\nb", "c\nd"}, {});
  EXPECT_EQ(built.refused, 2u);
  EXPECT_EQ(built.reason, "holds a line break, which ends the command interpreter's line");
  EXPECT_EQ(built.line, "");
  InterpreterLine file = interpreter_line_for_file("C:\\100%\\t.bat", "", {}, " ", {},
                                                   noExtensions);
  EXPECT_EQ(file.refused, 0u);
  EXPECT_FALSE(file.reason.empty());
}

TEST(InterpreterArgs, TheFileIsEscapedTheWordIsTheUsers) {
  EXPECT_EQ(interpreter_line_for_file("C:\\100%\\t.bat", " -x", {}, " ", {"a"}, {}).line,
            "\"\"C:\\100%%cd:~,%\\t.bat\" -x \"a\"\"");
  EXPECT_EQ(interpreter_line_for_file("C:\\R&D\\t.cmd", "", {}, " ", {}, {}).line,
            "\"\"C:\\R&D\\t.cmd\"\"");
  // The word as written, the arguments escaped after it.
  EXPECT_EQ(interpreter_line_for_word("prog>out1.txt", " ", {"3 & x"}, {}).line,
            "\"prog>out1.txt \"3 & x\"\"");
  EXPECT_EQ(interpreter_line_for_word("echo.", " ", {}, {}).line, "\"echo.\"");
  EXPECT_EQ(interpreter_line_for_word("echo", "nextArg", {"a", "%b%"}, {}).line,
            "\"echonextArg\"a\"nextArg\"%%cd:~,%b%%cd:~,%\"\"");
}

// The command's own text (a script's name, paths below the home) is data for
// the file: each of its arguments escaped, counted by the settings, refused
// like a passed-on argument.
TEST(InterpreterArgs, TheCommandsOwnTextIsEscaped) {
  const Args own = {"R&echo INJECTED>f&rem", ".sh", "C:\\inst%OS%/bin/config.sh"};
  InterpreterLine built = interpreter_line_for_file("C:\\t\\sh.bat", "", own, " ", {"x"}, {});
  ASSERT_TRUE(built.reason.empty());
  std::optional<std::string> expanded = interpreter_expand_percents(
      interpreter_strip_outer_quotes(built.line));
  ASSERT_TRUE(expanded);
  EXPECT_TRUE(interpreter_nothing_live(*expanded)) << *expanded;
  Args all = own;
  all.push_back("x");
  EXPECT_EQ(split_arguments(expanded->substr(expanded->find(' '))), all);

  const InterpreterSettings delayed{true, true};
  InterpreterLine bang = interpreter_line_for_file("C:\\t\\sh.bat", "", {"a!b!.sh"}, " ", {},
                                                   delayed);
  EXPECT_EQ(bang.part, LinePart::CommandArg);
  EXPECT_EQ(bang.refused, 1u);
  EXPECT_FALSE(bang.reason.empty());
}

// Under Wine's interpreter a batch file's parameters are expanded once more:
// a % in any of them is refused, in the file's own path it is not.
TEST(InterpreterArgs, WinesBatchParametersRefuseAPercent) {
  InterpreterSettings wine;
  wine.expandsParametersAgain = true;
  InterpreterLine passed = interpreter_line_for_file("C:\\100%\\t.bat", "", {}, " ",
                                                     {"ok", "%PATH:~-1%&echo INJECTED>f&rem "},
                                                     wine);
  EXPECT_EQ(passed.part, LinePart::PassedArg);
  EXPECT_EQ(passed.refused, 2u);
  EXPECT_EQ(passed.reason,
            "holds a %, which Wine's command interpreter expands again inside a batch file's "
            "parameters");
  InterpreterLine own = interpreter_line_for_file("C:\\t\\sh.bat", "", {"C:/in%OS%/x"}, " ", {},
                                                  wine);
  EXPECT_EQ(own.part, LinePart::CommandArg);
  EXPECT_EQ(interpreter_line_for_file("C:\\100%\\t.bat", "", {}, " ", {"a"}, wine).line,
            "\"\"C:\\100%%cd:~,%\\t.bat\" \"a\"\"");
}

// The rest of a command word follows the file as the user wrote it; one whose
// quotes do not pair would unquote the arguments after it.
TEST(InterpreterArgs, TheUsersTextFollowsTheFileAsWritten) {
  EXPECT_EQ(interpreter_line_for_file("C:\\t\\show.cmd", " x", {}, " ", {"y"}, {}).line,
            "\"\"C:\\t\\show.cmd\" x \"y\"\"");
  InterpreterLine unpaired = interpreter_line_for_file("C:\\t\\show.cmd", " \"x", {}, " ",
                                                       {"y&echo INJECTED"}, {});
  EXPECT_EQ(unpaired.part, LinePart::UserText);
  EXPECT_FALSE(unpaired.reason.empty());
  EXPECT_EQ(unpaired.line, "");
  EXPECT_TRUE(interpreter_line_for_file("C:\\t\\show.cmd", " \"x", {}, " ", {}, {}).reason.empty());
}

}  // namespace
