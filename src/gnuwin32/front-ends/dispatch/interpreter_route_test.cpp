// What reaches a batch file, a built-in command or a command word in the
// command interpreter's own syntax: the passed-on arguments each as their own
// text, or a refusal before anything starts; the word itself as written.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "argv_rules.h"
#include "command_test_tree.h"
#include "hostile.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

Args tail(const Record &r) {
  return r.argv.empty() ? Args{} : Args(r.argv.begin() + 1, r.argv.end());
}

Args withWord(const char *word, const Args &args) {
  Args all{"CMD", word};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

bool underWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") !=
                           nullptr;
  return wine;
}

/// Where Wine's cmd.exe, unlike Windows', changes a batch file's parameter
/// (tests/NOTES.md): it reads the parameters that it puts into the batch
/// file's line for %NAME% once more, and its %~1 drops every quote of the
/// parameter rather than the outer pair. There such an argument cannot arrive
/// unchanged whatever the line holds; the line itself is checked instead.
bool wineChanges(const std::string &arg, bool tildeForm) {
  return underWine() &&
         (arg.find('%') != std::string::npos || (tildeForm && arg.find('"') != std::string::npos));
}

/// A value of the interpreter's own registry key, set for the life of the
/// object (as a user or an administrator may have set it).
class InterpreterSetting {
 public:
  InterpreterSetting(const wchar_t *name, DWORD value) : name_(name) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_DWORD, &value, sizeof value);
  }
  ~InterpreterSetting() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name_); }
  InterpreterSetting(const InterpreterSetting &) = delete;
  InterpreterSetting &operator=(const InterpreterSetting &) = delete;

 private:
  static constexpr const wchar_t *kKey = L"Software\\Microsoft\\Command Processor";
  const wchar_t *name_;
};

/// Batch files in the tree's tools folder that hand their parameters to the
/// make recorder in three ways.
void writeBatchFiles(const CommandTree &tree) {
  std::string make = "\"" + narrow(tree.tools) + "\\make.exe\"";
  write_file(tree.tools + L"\\each.bat", "@" + make + " %1 %2 %3 %4 %5 %6 %7 %8 %9\r\n");
  write_file(tree.tools + L"\\unquoted.bat",
             "@" + make + " \"%~1\" \"%~2\" \"%~3\" \"%~4\" \"%~5\" \"%~6\"\r\n");
}

// The project's whole table of hostile arguments, through %* (tool.bat), %1
// to %9 (each.bat) and "%~1" (unquoted.bat): each arrives as its own text at
// the program that the batch file starts, and nothing else runs.
TEST(InterpreterRoute, HostileArgumentsReachABatchFileUnchanged) {
  CommandTree tree;
  writeBatchFiles(tree);
  Args hostile = hostile_arguments();
  hostile.push_back("report for x\\\" & del /q victim.txt & \\\"y.txt");
  hostile.push_back("a,b;c=d");
  RunOptions options = tree.options();
  options.cwd = tree.root;
  write_file(tree.root + L"\\victim.txt", "keep");
  struct Batch {
    const char *word;
    std::size_t takes;  ///< how many parameters it hands on
    bool tildeForm;     ///< through "%~1"
  };
  for (const Batch &batch : {Batch{"tool", hostile.size(), false}, Batch{"each", 9, false},
                             Batch{"unquoted", 6, true}}) {
    Args exact, changedByWine;
    for (const auto &arg : hostile)
      (wineChanges(arg, batch.tildeForm) ? changedByWine : exact).push_back(arg);
    for (const Args *list : {&exact, &changedByWine}) {
      for (std::size_t first = 0; first < list->size(); first += batch.takes) {
        Args args(list->begin() + first,
                  list->begin() + std::min(list->size(), first + batch.takes));
        remove_tree(tree.record);
        RunResult r = run(tree.program(L"Vek.exe"), withWord(batch.word, args), options);
        ASSERT_EQ(r.status, 0u) << batch.word << ": " << r.err;
        Record record = tree.only();
        if (list == &exact) {
          Args expected = args;
          if (batch.tildeForm)  // "%~6" of a sixth parameter that is not there
            expected.resize(batch.takes);
          EXPECT_EQ(tail(record), expected) << batch.word << ": " << record.cmdline;
        }
      }
    }
  }
  EXPECT_EQ(read_file(tree.root + L"\\victim.txt"), "keep");
  EXPECT_FALSE(file_exists(tree.root + L"\\injected.txt"));
}

// The line that the interpreter is given holds each % so that it names no
// variable, whatever the interpreter then makes of the batch file's line.
TEST(InterpreterRoute, APercentNamesNoVariable) {
  CommandTree tree;
  RunResult dry = tree.vek({"CMD", "tool", "%PATH%"}, {{L"VEK_FE_DRYRUN", L"1"}});
  EXPECT_EQ(dry.status, 0u);
  EXPECT_EQ(traced_lines(dry.err),
            Args{"\"\"" + narrow(tree.tools) + "\\tool.bat\" \"%%cd:~,%PATH%%cd:~,%\"\""});
  remove_tree(tree.record);
  RunResult ran = tree.vek({"CMD", "tool", "%PATH%"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  if (!underWine()) {
    EXPECT_EQ(tail(tree.only()), Args{"%PATH%"});
  }
}

// The file found is the file run, in a folder whose name holds a blank, a
// non-ASCII letter, & and a % that names no variable (else it could lead the
// interpreter to a file elsewhere).
TEST(InterpreterRoute, TheFileFoundIsTheFileRun) {
  CommandTree tree(L"V\u00ebk Home");
  std::string make = "@\"" + narrow(tree.tools) + "\\make.exe\" ";
  const std::wstring folder = tree.root + L"\\d\u00ef r&%X%";
  write_file(folder + L"\\t2.bat", make + "%*\r\n");
  write_file(tree.root + L"\\d\u00ef r&planted\\t2.bat", make + "planted\r\n");
  RunResult r = tree.vek({"CMD", "t2", "a"},
                         {{L"PATH", folder + L";" + tree.tools}, {L"X", L"planted"}});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(tail(tree.only()), Args{"a"});
}

// A built-in receives the arguments as the interpreter's quoted tokens, which
// a program's splitting turns back into the arguments; nothing runs or
// redirects.
TEST(InterpreterRoute, HostileArgumentsReachABuiltinAsTokens) {
  CommandTree tree;
  Args hostile = hostile_arguments();
  hostile.push_back("a\\\"b & echo INJECTED>p.txt");
  // The interpreter writes to a pipe in its own code page, which need not hold
  // every character: the text it cannot write is not the argument's fault.
  std::erase_if(hostile, [](const std::string &arg) {
    return std::any_of(arg.begin(), arg.end(), [](char c) { return c & 0x80; });
  });
  RunOptions options = tree.options();
  options.cwd = tree.root;
  RunResult r = run(tree.program(L"Vek.exe"), withWord("echo", hostile), options);
  ASSERT_EQ(r.status, 0u) << r.err;
  ASSERT_TRUE(r.out.ends_with("\n")) << r.out;
  EXPECT_EQ(split_arguments(r.out.substr(0, r.out.size() - 1)), hostile) << r.out;
  EXPECT_FALSE(file_exists(tree.root + L"\\p.txt"));
  EXPECT_FALSE(file_exists(tree.root + L"\\injected.txt"));
  EXPECT_TRUE(tree.records().empty());
}

// What no writing can carry through the interpreter is refused, naming the
// argument, before anything starts.
TEST(InterpreterRoute, WhatCannotArriveIsRefused) {
  CommandTree tree;
  RunResult lineBreak = tree.vek({"CMD", "tool", "ok", "a\nb & echo x"});
  EXPECT_EQ(lineBreak.status, 1u);
  EXPECT_EQ(lineBreak.err, "unable to run \"" + narrow(tree.tools) +
                               "\\tool.bat\": argument 2 (\"a\\nb & echo x\") holds a line break, "
                               "which ends the command interpreter's line, so it cannot be passed "
                               "on unchanged: nothing was started\n");
  RunResult builtin = tree.vek({"CMD", "echo", "a\rb"});
  EXPECT_EQ(builtin.status, 1u);
  EXPECT_EQ(builtin.out, "");
  EXPECT_NE(builtin.err.find("argument 1 (\"a\\rb\") holds a line break"), std::string::npos)
      << builtin.err;
  {
    InterpreterSetting delayed(L"DelayedExpansion", 1);
    RunResult bang = tree.vek({"CMD", "tool", "!PATH!"});
    EXPECT_EQ(bang.status, 1u);
    EXPECT_NE(bang.err.find("argument 1 (\"!PATH!\") holds a !, which the command interpreter "
                            "expands while its delayed expansion is on"),
              std::string::npos)
        << bang.err;
  }
  {
    InterpreterSetting noExtensions(L"EnableExtensions", 0);
    RunResult percent = tree.vek({"CMD", "echo", "50%"});
    EXPECT_EQ(percent.status, 1u);
    EXPECT_NE(percent.err.find("holds a %, which the command interpreter expands while its "
                               "command extensions are off"),
              std::string::npos)
        << percent.err;
  }
  // Each % takes eight characters in the interpreter's line, which is held to
  // the same bound as every other.
  RunResult tooLong = tree.vek({"CMD", "tool", std::string(1300, '%')});
  EXPECT_EQ(tooLong.status, 27u);
  EXPECT_EQ(tooLong.err, "command line too long\n");
  EXPECT_TRUE(tree.records().empty());
  // With the settings back at their defaults the same arguments pass.
  EXPECT_EQ(tree.vek({"CMD", "tool", "!PATH!"}).status, 0u);
  EXPECT_EQ(tail(tree.only()), Args{"!PATH!"});
}

// A command word in the interpreter's syntax is the user's command for it, run
// as written, as the command table's fallback inserts it.
TEST(InterpreterRoute, AWordInTheInterpretersSyntaxRunsAsWritten) {
  CommandTree tree;
  copy_file(recorder_exe(), tree.tools + L"\\prog.exe");
  RunOptions options = tree.options({{L"VEK_RECORD_STDOUT", L"from prog\n"}});
  options.cwd = tree.root;

  RunResult redirected = run(tree.program(L"Vek.exe"), {"CMD", "prog>out1.txt", "3"}, options);
  EXPECT_EQ(redirected.status, 0u) << redirected.err;
  EXPECT_EQ(redirected.out, "");
  EXPECT_EQ(read_file(tree.root + L"\\out1.txt"), "from prog\r\n");
  EXPECT_EQ(tail(tree.only()), Args{"3"});

  remove_tree(tree.record);
  RunOptions toStderr = tree.options({{L"VEK_RECORD_STDERR", L"to err\n"}});
  toStderr.cwd = tree.root;
  RunResult errors = run(tree.program(L"Vek.exe"), {"CMD", "prog 2>err.txt", "x y"}, toStderr);
  EXPECT_EQ(errors.status, 0u) << errors.err;
  EXPECT_EQ(errors.err, "");
  EXPECT_EQ(read_file(tree.root + L"\\err.txt"), "to err\r\n");
  EXPECT_EQ(tail(tree.only()), Args{"x y"});

  remove_tree(tree.record);
  RunResult grouped = run(tree.program(L"Vek.exe"), {"CMD", "(prog 2)"}, options);
  EXPECT_EQ(grouped.status, 0u) << grouped.err;
  EXPECT_EQ(tail(tree.only()), Args{"2"});

  RunResult quiet = run(tree.program(L"Vek.exe"), {"CMD", "@echo", "at"}, options);
  EXPECT_EQ(quiet.status, 0u) << quiet.err;
  EXPECT_EQ(quiet.out, "\"at\"\n");

  RunResult dot = run(tree.program(L"Vek.exe"), {"CMD", "echo."}, options);
  EXPECT_EQ(dot.status, 0u) << dot.err;
  EXPECT_EQ(dot.out, "\n");

  // The arguments after such a word are still only data.
  RunResult passed = run(tree.program(L"Vek.exe"), {"CMD", "echo:", "x & echo INJECTED>p.txt"},
                         options);
  EXPECT_EQ(passed.status, 0u) << passed.err;
  EXPECT_EQ(passed.out, " \"x & echo INJECTED>p.txt\"\n");  // echo: keeps the blank
  EXPECT_FALSE(file_exists(tree.root + L"\\p.txt"));

  // One name in which the interpreter would see its syntax, naming a program:
  // that program, started directly.
  copy_file(recorder_exe(), tree.root + L"\\R&D (x)\\prog.exe");
  std::string named = narrow(tree.root) + "\\R&D (x)\\prog.exe";
  remove_tree(tree.record);
  RunOptions traced = tree.options({{L"VEK_FE_DEBUG", L"1"}});
  RunResult byPath = run(tree.program(L"Vek.exe"), {"CMD", "\"" + named + "\"", "a&b"}, traced);
  EXPECT_EQ(byPath.status, 0u) << byPath.err;
  EXPECT_NE(byPath.err.find(": start directly"), std::string::npos) << byPath.err;
  EXPECT_EQ(tail(tree.only()), Args{"a&b"});

  // A plain word that is nothing at all is still the dispatcher's to report.
  RunResult unknown = run(tree.program(L"Vek.exe"), {"CMD", "nosuchprog", "x"}, options);
  EXPECT_EQ(unknown.status, 9009u);
  EXPECT_NE(unknown.err.find("'nosuchprog' is neither a command"), std::string::npos)
      << unknown.err;
}

}  // namespace
