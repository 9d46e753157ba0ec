// What reaches a batch file, a built-in command or a command word in the
// command interpreter's own syntax: the passed-on arguments each as their own
// text, or a refusal before anything starts; the word itself as written.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "argv_rules.h"
#include "command_test_tree.h"
#include "hostile.h"
#include "registry.h"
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

/// Where Wine's cmd.exe, unlike Windows', reads the parameters that it puts
/// into a batch file's line for %NAME% once more (tests/NOTES.md): such an
/// argument is refused there.
bool wineRefuses(const std::string &arg) {
  return underWine() && arg.find('%') != std::string::npos;
}

/// Where Wine's %~1 drops every quote of the parameter rather than the outer
/// pair: such an argument cannot arrive unchanged whatever the line holds.
bool wineChanges(const std::string &arg, bool tildeForm) {
  return underWine() && tildeForm && arg.find('"') != std::string::npos;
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
    for (const auto &arg : hostile) {
      if (wineRefuses(arg)) {
        RunResult refused = run(tree.program(L"Vek.exe"), withWord(batch.word, {arg}), options);
        EXPECT_EQ(refused.status, 1u) << arg;
        continue;
      }
      (wineChanges(arg, batch.tildeForm) ? changedByWine : exact).push_back(arg);
    }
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
// (Wine's interpreter expands a batch file's parameters once more: there the
// argument is refused, and a built-in's line shows the writing.)
TEST(InterpreterRoute, APercentNamesNoVariable) {
  CommandTree tree;
  RunResult echo = tree.vek({"CMD", "echo", "%PATH%"}, {{L"VEK_FE_DRYRUN", L"1"}});
  EXPECT_EQ(echo.status, 0u);
  EXPECT_EQ(traced_lines(echo.err), Args{"\"echo \"%%cd:~,%PATH%%cd:~,%\"\""});
  RunResult dry = tree.vek({"CMD", "tool", "%PATH%"}, {{L"VEK_FE_DRYRUN", L"1"}});
  RunResult ran = tree.vek({"CMD", "tool", "%PATH%"});
  if (underWine()) {
    EXPECT_EQ(dry.status, 1u);
    EXPECT_EQ(ran.status, 1u);
    EXPECT_TRUE(tree.records().empty());
    return;
  }
  EXPECT_EQ(dry.status, 0u);
  EXPECT_EQ(traced_lines(dry.err),
            Args{"\"\"" + narrow(tree.tools) + "\\tool.bat\" \"%%cd:~,%PATH%%cd:~,%\"\""});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(tail(tree.only()), Args{"%PATH%"});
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
  struct Refusal {
    const wchar_t *setting;  ///< an interpreter setting for the case, or null
    int value;
    Args args;
    const char *reason;  ///< part of the message
  };
  for (const Refusal &c :
       {Refusal{nullptr, 0, {"CMD", "echo", "a\rb"}, "argument 1 (\"a\\rb\") holds a line break"},
        Refusal{L"DelayedExpansion",
                1,
                {"CMD", "tool", "!PATH!"},
                "argument 1 (\"!PATH!\") holds a !, which the command interpreter expands while "
                "its delayed expansion is on"},
        Refusal{L"EnableExtensions",
                0,
                {"CMD", "echo", "50%"},
                "holds a %, which the command interpreter expands while its command extensions "
                "are off"}}) {
    std::optional<InterpreterSetting> setting;
    if (c.setting)
      setting.emplace(c.setting, c.value);
    RunResult refused = tree.vek(c.args);
    EXPECT_EQ(refused.status, 1u) << c.reason;
    EXPECT_EQ(refused.out, "") << c.reason;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
  }
  // Each % takes eight characters in the interpreter's line, which is held to
  // the same bound as every other.
  RunResult tooLong = tree.vek({"CMD", "echo", std::string(1300, '%')});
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

  // The recorder writes to the stream its variable names; the word sends that
  // stream to a file.
  struct Redirect {
    const wchar_t *variable;
    const wchar_t *text;
    const char *word;
    const char *arg;
    const wchar_t *file;
    const char *inFile;
    std::string RunResult::*stream;  ///< the stream that the file takes
  };
  for (const Redirect &c : {Redirect{L"VEK_RECORD_STDOUT", L"from prog\n", "prog>out1.txt", "3",
                                     L"out1.txt", "from prog\r\n", &RunResult::out},
                            Redirect{L"VEK_RECORD_STDERR", L"to err\n", "prog 2>err.txt", "x y",
                                     L"err.txt", "to err\r\n", &RunResult::err}}) {
    remove_tree(tree.record);
    RunOptions redirecting = tree.options({{c.variable, c.text}});
    redirecting.cwd = tree.root;
    RunResult r = run(tree.program(L"Vek.exe"), {"CMD", c.word, c.arg}, redirecting);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.*c.stream, "") << c.word;
    EXPECT_EQ(read_file(tree.root + L"\\" + c.file), c.inFile) << c.word;
    EXPECT_EQ(tail(tree.only()), Args{c.arg});
  }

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

// The rest of a command word is the user's own command text: whatever the
// first name turns out to be, it follows the file as the command table puts it
// in the line ("show x" "y" gives show x "y", so the batch file gets x "y").
TEST(InterpreterRoute, TheRestOfTheCommandWordReachesTheBatchFile) {
  CommandTree tree;
  std::string make = "@\"" + narrow(tree.tools) + "\\make.exe\" ";
  write_file(tree.root + L"\\show.cmd", make + "%*\r\n");
  copy_file(recorder_exe(), tree.root + L"\\showexe.exe");
  RunOptions options = tree.options();
  options.cwd = tree.root;
  struct Case {
    const char *word;
    Args args;
    Args expected;
  };
  const Case cases[] = {
      {"show x", {"y"}, {"x", "y"}},
      {"show x", {}, {"x"}},
      {"show \"a b\" c", {"y z"}, {"a b", "c", "y z"}},
      {"\"show\" x", {"y"}, {"x", "y"}},
      {"showexe x", {"y"}, {"x", "y"}},  // started directly: the same
  };
  for (const Case &c : cases) {
    remove_tree(tree.record);
    Args all{c.word};
    all.insert(all.end(), c.args.begin(), c.args.end());
    RunResult r = run(tree.program(L"Vekcmd.exe"), all, options);
    ASSERT_EQ(r.status, 0u) << c.word << ": " << r.err;
    EXPECT_EQ(tail(tree.only()), c.expected) << c.word;
  }
  // A quote of the user's that opens and never closes would leave the
  // arguments after it outside the interpreter's quotes: refused.
  remove_tree(tree.record);
  RunResult unpaired = run(tree.program(L"Vekcmd.exe"), {"show \"x", "y&echo INJECTED>p.txt&rem "},
                           options);
  EXPECT_EQ(unpaired.status, 1u);
  EXPECT_NE(unpaired.err.find("the command text \"\"x\" holds an unpaired double quote"),
            std::string::npos)
      << unpaired.err;
  EXPECT_TRUE(tree.records().empty());
  EXPECT_FALSE(file_exists(tree.root + L"\\p.txt"));
}

// The same through a file association: the interpreter starts the script by
// its type's open command, with the rest of the word after it.
TEST(InterpreterRoute, TheRestOfTheCommandWordReachesAScriptByItsAssociation) {
  CommandTree tree;
  const std::wstring classes = L"Software\\Classes\\";
  RegSetAside extension({HKEY_LOCAL_MACHINE}, classes + L".vekassoc");
  RegSetAside type({HKEY_LOCAL_MACHINE}, classes + L"VekTest.assoc");
  reg_set_string(HKEY_LOCAL_MACHINE, classes + L".vekassoc", L"", L"VekTest.assoc");
  reg_set_string(HKEY_LOCAL_MACHINE, classes + L"VekTest.assoc\\shell\\open\\command", L"",
                 L"\"" + tree.tools + L"\\make.exe\" \"%1\" %*");
  write_file(tree.root + L"\\tool.vekassoc", "script\n");
  RunOptions options = tree.options();
  options.cwd = tree.root;
  RunOptions dry = tree.options({{L"VEK_FE_DRYRUN", L"1"}});
  dry.cwd = tree.root;
  RunResult line = run(tree.program(L"Vek.exe"), {"CMD", "tool.vekassoc x", "y"}, dry);
  EXPECT_EQ(traced_lines(line.err),
            Args{"\"\"" + narrow(tree.root) + "\\tool.vekassoc\" x \"y\"\""});
  if (underWine())
    return;  // Wine's cmd.exe runs no file by its association (tests/NOTES.md)
  RunResult r = run(tree.program(L"Vek.exe"), {"CMD", "tool.vekassoc x", "y"}, options);
  ASSERT_EQ(r.status, 0u) << r.err;
  Args got = tail(tree.only());
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.front().ends_with("tool.vekassoc")) << got.front();
  EXPECT_EQ(Args(got.begin() + 1, got.end()), (Args{"x", "y"}));
}

/// A tree whose tools folder is led by a folder of batch-file shims for sh,
/// perl and texify, each handing its parameters to the make recorder.
struct ShimTree {
  explicit ShimTree(const std::wstring &name = L"Vek") : tree(name) {
    shims = tree.root + L"\\shims";
    std::string make = "@\"" + narrow(tree.tools) + "\\make.exe\" %*\r\n";
    for (const wchar_t *tool : {L"sh", L"perl", L"texify"})
      write_file(shims + L"\\" + tool + L".bat", make);
  }
  RunOptions options(const EnvChanges &changes = {}) const {
    EnvChanges all{{L"PATH", shims + L";" + tree.tools + L";" + tree.oldPath}};
    all.insert(all.end(), changes.begin(), changes.end());
    RunOptions o = tree.options(all);
    o.cwd = tree.root;
    return o;
  }
  CommandTree tree;
  std::wstring shims;
};

/// True when the record was written by the make recorder, which only the
/// shims start (sh.exe and perl.exe are recorders of their own).
bool throughShim(const Record &r) { return r.module.ends_with("\\make.exe"); }

// When sh, perl or texify is a batch file, the command's own text reaches it
// as data: the .sh or .pl word and the paths below the home, each escaped as
// the argument that sh.exe would read from the line (nothing runs), and
// counted when the interpreter's settings matter.
TEST(InterpreterRoute, AShimGetsTheScriptWordAndTheHomeAsArguments) {
  ShimTree shim;
  RunResult word = run(shim.tree.program(L"Vek.exe"), {"CMD", "R&echo INJECTED>f&rem .sh", "x"},
                       shim.options());
  EXPECT_EQ(word.status, 0u) << word.err;
  Record record = shim.tree.only();
  EXPECT_TRUE(throughShim(record)) << record.module;
  EXPECT_EQ(tail(record), (Args{"R&echo", "INJECTED>f&rem", ".sh", "x"}));
  EXPECT_FALSE(file_exists(shim.tree.root + L"\\f"));

  remove_tree(shim.tree.record);
  RunResult perl = run(shim.tree.program(L"Vek.exe"), {"CMD", "a b.pl"}, shim.options());
  EXPECT_EQ(perl.status, 0u) << perl.err;
  record = shim.tree.only();
  EXPECT_TRUE(throughShim(record)) << record.module;
  EXPECT_EQ(tail(record), (Args{"a", "b.pl"}));

  {
    InterpreterSetting delayed(L"DelayedExpansion", 1);
    remove_tree(shim.tree.record);
    RunResult bang = run(shim.tree.program(L"Vek.exe"), {"CMD", "!PATH!.sh"}, shim.options());
    EXPECT_EQ(bang.status, 1u);
    EXPECT_NE(bang.err.find("the command's argument \"!PATH!.sh\" holds a !"), std::string::npos)
        << bang.err;
    EXPECT_TRUE(shim.tree.records().empty());
  }
}

// A .sh word with an unpaired double quote before arguments: sh.exe would
// take the next argument into the word ("gh.sh arg", "1"), a sh.bat's line
// would leave them outside the interpreter's quotes. One rule for both
// routes: refused with 1, nothing started. Without arguments after it the
// word runs as written.
TEST(InterpreterRoute, AnUnpairedQuoteInAScriptWordIsRefusedOnBothRoutes) {
  ShimTree shim;
  RunOptions direct = shim.tree.options();  // tools first: sh.exe, a recorder
  direct.cwd = shim.tree.root;
  for (const RunOptions &options : {direct, shim.options()}) {
    remove_tree(shim.tree.record);
    RunResult r = run(shim.tree.program(L"Vek.exe"), {"CMD", "gh\".sh", "arg 1"}, options);
    EXPECT_EQ(r.status, 1u) << r.err;
    EXPECT_NE(r.err.find("the command's text \"gh\".sh\" holds an unpaired double quote"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(shim.tree.records().empty());

    RunResult alone = run(shim.tree.program(L"Vek.exe"), {"CMD", "gh\".sh"}, options);
    EXPECT_EQ(alone.status, 0u) << alone.err;
    EXPECT_EQ(shim.tree.records().size(), 1u);
  }
}

// Windows opens one file for "tool.bat", "tool.bat ", "tool.bat.",
// "tool.bat.." and "tool.bat::$DATA" (a name's trailing dots and blanks go,
// and ::$DATA is the file's own data): each runs tool.bat, found the same way
// on PATH, and the arguments reach it.
TEST(InterpreterRoute, EverySpellingOfABatchFileRunsIt) {
  CommandTree tree;
  for (const char *spelling :
       {"tool.bat", "tool.bat ", "tool.bat.", "tool.bat..", "tool.bat::$DATA", "TOOL.BAT."}) {
    remove_tree(tree.record);
    RunResult r = tree.vek({"CMD", spelling, "a b"});
    EXPECT_EQ(r.status, 0u) << spelling << ": " << r.err;
    std::vector<Record> records = tree.records();
    ASSERT_EQ(records.size(), 1u) << spelling;
    EXPECT_EQ(tail(records[0]), Args{"a b"}) << spelling;
  }
}

// A home whose name holds %OS%: on Windows it reaches the shim as its path;
// under Wine, whose interpreter expands a batch file's parameters once more,
// it is refused with the reason, nothing started. (texify is named with its
// .exe: only a texify.exe.bat would stand in for it, and none is made here.)
TEST(InterpreterRoute, AShimGetsAHomeHoldingAPercentUnexpanded) {
  ShimTree shim(L"inst%OS%");
  RunResult config = run(shim.tree.program(L"Vek.exe"), {"CMD", "config", "x"}, shim.options());
  if (underWine()) {
    EXPECT_EQ(config.status, 1u);
    EXPECT_NE(config.err.find("the command's argument \"" + shim.tree.h +
                              "/bin/config.sh\" holds a %, which Wine's command interpreter "
                              "expands again inside a batch file's parameters, so it cannot be "
                              "passed on unchanged"),
              std::string::npos)
        << config.err;
    EXPECT_TRUE(shim.tree.records().empty());
  } else {
    EXPECT_EQ(config.status, 0u) << config.err;
    Record record = shim.tree.only();
    EXPECT_TRUE(throughShim(record)) << record.module;
    EXPECT_EQ(tail(record), (Args{shim.tree.h + "/bin/config.sh", "x"}));
  }
}

// Under Wine's interpreter a % in an argument for a batch file would be
// expanded once more (and %1 crashes it): refused there, with the reason.
// Windows' interpreter hands such an argument on unchanged.
TEST(InterpreterRoute, WinesBatchParametersRefuseAPercent) {
  CommandTree tree;
  RunOptions options = tree.options();
  options.cwd = tree.root;
  RunResult r = run(tree.program(L"Vek.exe"), {"CMD", "tool", "%PATH:~-1%&echo INJECTED>f&rem "},
                    options);
  EXPECT_FALSE(file_exists(tree.root + L"\\f"));
  if (underWine()) {
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.err, "unable to run \"" + narrow(tree.tools) +
                         "\\tool.bat\": argument 1 (\"%PATH:~-1%&echo INJECTED>f&rem \") holds a "
                         "%, which Wine's command interpreter expands again inside a batch file's "
                         "parameters, so it cannot be passed on unchanged: nothing was started\n");
    EXPECT_TRUE(tree.records().empty());
  } else {
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(tail(tree.only()), Args{"%PATH:~-1%&echo INJECTED>f&rem "});
  }
  // A word in the interpreter's syntax may hand the argument to a batch file
  // too; a built-in that runs nothing else is no batch file, and its % is
  // written to name no variable.
  for (const char *word : {"tool>out.txt", "call tool", "echo x&tool"}) {
    RunResult w = run(tree.program(L"Vek.exe"), {"CMD", word, "%PATH:~-1%&echo INJECTED>f&rem "},
                      options);
    EXPECT_EQ(w.status, underWine() ? 1u : 0u) << word << ": " << w.err;
  }
  EXPECT_FALSE(file_exists(tree.root + L"\\f"));
  RunResult echo = run(tree.program(L"Vek.exe"), {"CMD", "echo", "%OS%"}, options);
  EXPECT_EQ(echo.status, 0u) << echo.err;
  EXPECT_EQ(echo.out, "\"%OS%\"\n");
}

// The interpreter runs no line over 8,191 characters: such a line is refused
// before anything starts, while a program started directly keeps 9,999.
TEST(InterpreterRoute, ALineOverTheInterpretersLimitIsRefused) {
  CommandTree tree;
  // ""<tools>\tool.bat" "<arg>"": seven characters around the two texts.
  const std::size_t around = narrow(tree.tools).size() + std::string("\\tool.bat").size() + 7;
  for (std::size_t length : {8191u, 8192u}) {
    remove_tree(tree.record);
    std::string arg(length - around, 'a');
    RunResult dry = tree.vek({"CMD", "tool", arg}, {{L"VEK_FE_DRYRUN", L"1"}});
    RunResult r = tree.vek({"CMD", "tool", arg});
    if (length == 8191) {
      ASSERT_EQ(traced_lines(dry.err).size(), 1u) << dry.err;
      EXPECT_EQ(traced_lines(dry.err)[0].size(), 8191u);
      EXPECT_EQ(r.status, 0u) << r.err;
      EXPECT_EQ(tail(tree.only()), Args{arg});
    } else {
      EXPECT_EQ(dry.status, 27u);
      EXPECT_EQ(r.status, 27u);
      EXPECT_EQ(r.err, "command line too long\n");
      EXPECT_TRUE(tree.records().empty());
    }
  }
  remove_tree(tree.record);
  RunResult direct = tree.vek({"CMD", "make", std::string(9000, 'a')});
  EXPECT_EQ(direct.status, 0u) << direct.err;
  EXPECT_EQ(tail(tree.only()), Args{std::string(9000, 'a')});
}

// The interpreter cannot run a batch file by a \\?\ path: a PATH entry of
// that form is handed to it without the prefix.
TEST(InterpreterRoute, AVerbatimPathEntryRunsTheBatchFile) {
  CommandTree tree;
  RunResult r = tree.vek({"CMD", "tool", "a"},
                         {{L"PATH", L"\\\\?\\" + tree.tools + L";" + tree.oldPath}});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(tail(tree.only()), Args{"a"});
}

}  // namespace
