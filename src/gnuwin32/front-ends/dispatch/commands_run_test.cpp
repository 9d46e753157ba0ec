// What each command's child receives: its program, raw command line and
// argument vector, seen by recorders in a copy of an installed tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cmdtable.h"
#include "command_test_tree.h"
#include "hostile.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

/// Replaces each "H" standing alone before "/" with the home.
std::string withHome(std::string text, const std::string &h) {
  // Only the H is replaced, and the step of h.size() lands on the slash after it, so the inserted
  // home is not searched again. The search takes every "H/", even at the end of a longer word, so
  // an expected line may hold that pair only where the home belongs.
  for (std::size_t at = 0; (at = text.find("H/", at)) != std::string::npos; at += h.size())
    text.replace(at, 1, h);
  return text;
}

// Drops argv[0], which the module check covers. The empty case is handled apart because begin() +
// 1 would lie past the end of an empty vector.
Args tail(const Record &r) {
  return r.argv.empty() ? Args{} : Args(r.argv.begin() + 1, r.argv.end());
}

// One run of "Vek CMD word args", with the line it must produce. The line is compared whole, so a
// change in the order of the template's options or in its quoting fails too.
struct EngineCase {
  const char *word;
  Args args;
  const char *cmdline;  ///< what the engine front-end is started with, H the home
};

// The line run is the template and its arguments with the outer quotes that
// only the command interpreter would take off.
const EngineCase kEngineCommands[] = {
    {"INSTALL",
     {"--no-test-load", "mypkg_1.0.tar.gz"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.install_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--no-restore --no-echo --args nextArg\"--no-test-load\"nextArg\"mypkg_1.0.tar.gz\""},
    {"REMOVE",
     {"mypkg"},
     "\"H/bin/x64/Vekterm.exe\" -f \"H/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL "
     "--no-restore --no-echo --args \"mypkg\""},
    {"Vekd2txt",
     {"a.Vekd"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args nextArg-tnextArgtxtnextArg\"a.Vekd\""},
    {"build",
     {"p"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.build_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--no-restore --no-echo --args nextArg\"p\""},
    {"check",
     {"p", "q"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.check_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--no-restore --no-echo --args nextArg\"p\"nextArg\"q\""},
    {"Vekprof",
     {"p"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.Vekprof() VEK_DEFAULT_PACKAGES=utils LC_COLLATE=C "
     "--vanilla --no-echo --args nextArg\"p\""},
    {"SHLIB",
     {"a.c", "b.c"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.SHLIB() VEK_DEFAULT_PACKAGES=NULL --no-restore "
     "--no-echo --no-site-file --no-init-file --args \"a.c\" \"b.c\""},
    {"Vekdiff",
     {"a", "b"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.Vekdiff() VEK_DEFAULT_PACKAGES=NULL --vanilla "
     "--no-echo --args nextArg\"a\"nextArg\"b\""},
    {"Vekdconv",
     {"-t", "html"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args nextArg\"-t\"nextArg\"html\""},
    {"Vekd2pdf",
     {"p"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::..Vekd2pdf() VEK_DEFAULT_PACKAGES= LC_ALL=C "
     "--vanilla --no-echo --args nextArg\"p\""},
    {"Xanweave",
     {"v.Vnw"},
     "\"H/bin/x64/Vekterm.exe\" --no-restore --no-echo -e utils:::.Xanweave() --args "
     "nextArg\"v.Vnw\""},
    {"Xantangle",
     {"v.Vnw"},
     "\"H/bin/x64/Vekterm.exe\" --vanilla --no-echo -e utils:::.Xantangle() --args "
     "nextArg\"v.Vnw\""},
    {"INSTALL",
     {"--help"},
     "\"H/bin/x64/Vekterm.exe\" -e tools:::.install_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--no-restore --no-echo --args nextArg\"--help\""},
};

// Takes each row through the real dispatcher and looks at both ends: the status and error text
// that come back, and the program and line that the child recorded.
TEST(Commands, EngineCommandsStartVektermWithTheirTemplate) {
  CommandTree tree;
  for (const auto &c : kEngineCommands) {
    // The tree is shared by all rows, so the previous row's record has to go before the next run
    // for only() to be about this run.
    remove_tree(tree.record);
    Args args{"CMD", c.word};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The recorder ends with 7, a status that a run which started no child would not show by
    // chance, so getting it back proves that the child's result is handed on.
    RunResult r = tree.vek(args, {{L"VEK_RECORD_STATUS", L"7"}});
    EXPECT_EQ(r.status, 7u) << c.word;
    EXPECT_EQ(r.err, "") << c.word;
    Record rec = tree.only();
    // The module is the file that really ran. The command line's first token is only text and
    // could name another one, so both are checked.
    EXPECT_EQ(rec.module, narrow(tree.program(L"Vekterm.exe"))) << c.word;
    EXPECT_EQ(rec.cmdline, withHome(c.cmdline, tree.h)) << c.word;
  }
}

// Vekcmd takes the command word first, without CMD, and must build the same line from it.
TEST(Commands, VekcmdRunsTheSameLines) {
  CommandTree tree;
  RunResult r = tree.vekcmd({"REMOVE", "mypkg"});
  EXPECT_EQ(r.status, 0u);
  // Index 1 has to stay the REMOVE row with the single argument mypkg: a row inserted before it
  // would compare this run with another command's line.
  EXPECT_EQ(tree.only().cmdline, withHome(kEngineCommands[1].cmdline, tree.h));
  // The script named after -f must exist in the tree, or the pinned line would point at nothing.
  EXPECT_TRUE(file_exists(tree.home + L"\\share\\Vek\\REMOVE.Vek"));
}

// The separator nextArg joins every argument into the one after --args; with
// " " each arrives on its own. Either way nothing is changed on the way.
TEST(Commands, ArgumentsArriveUnchanged) {
  CommandTree tree;
  const Args &tricky = hostile_arguments();
  Args args{"CMD", "INSTALL"};
  args.insert(args.end(), tricky.begin(), tricky.end());
  RunResult install = tree.vek(args);
  ASSERT_EQ(install.status, 0u) << install.err;
  // The separator goes before each argument, the first included: a and b give nextArganextArgb, a
  // single argument for the child.
  std::string joined;
  for (const auto &a : tricky)
    joined += "nextArg" + a;
  Record installed = tree.only();
  // Checked with ASSERT because back() on an empty vector is undefined.
  ASSERT_FALSE(installed.argv.empty());
  EXPECT_EQ(installed.argv.back(), joined);
  EXPECT_EQ(installed.wargv.back(), joined);

  // Two routes without a joining separator: REMOVE goes through an engine template, make is an
  // outside program with no template arguments.
  for (const char *word : {"REMOVE", "make"}) {
    remove_tree(tree.record);
    args = {"CMD", word};
    args.insert(args.end(), tricky.begin(), tricky.end());
    RunResult r = tree.vek(args);
    ASSERT_EQ(r.status, 0u) << word << ": " << r.err;
    Record rec = tree.only();
    Args got = tail(rec);
    // REMOVE's own arguments come before the user's, so only the last tricky.size() entries are
    // compared. Without this bound, a shorter vector would put got.end() - tricky.size() before
    // its beginning.
    ASSERT_GE(got.size(), tricky.size()) << word;
    EXPECT_EQ(Args(got.end() - tricky.size(), got.end()), tricky) << word;
  }
}

// As EngineCase, but for programs from the tools folder, so each row also names the executable
// expected to run.
struct NamedCase {
  Args args;            ///< after "CMD"
  const wchar_t *tool;  ///< the recorder that runs
  const char *cmdline;  ///< H the home
};

// The lines start with the bare name as typed or implied, while the module shows the file found
// for it. A word ending in .sh or .pl becomes the first argument of sh or perl, and is not quoted
// as the user's arguments are.
const NamedCase kNamedCommands[] = {
    {{"make", "-j4"}, L"make.exe", "make \"-j4\""},
    {{"tool.sh", "x"}, L"sh.exe", "sh tool.sh \"x\""},
    {{"script.pl", "y", "z"}, L"perl.exe", "perl script.pl \"y\" \"z\""},
    {{"texify", "doc.tex"},
     L"texify.exe",
     "texify.exe -I \"H/share/texmf/tex/latex\" -I \"H/share/texmf/bibtex/bst\" \"doc.tex\""},
    {{"config", "CC"}, L"sh.exe", "sh \"H/bin/config.sh\" \"CC\""},
    {{"install", "pkg"}, L"install.exe", "install \"pkg\""},  // not INSTALL
    {{"VEKHOME"}, L"VEKHOME.exe", "VEKHOME"},                 // an ordinary word after CMD
    {{"sh", "x"}, L"sh.exe", "sh \"x\""},                     // too short for a suffix
    {{"make"}, L"make.exe", "make"},
};

TEST(Commands, OutsideProgramsAreFoundOnThePath) {
  CommandTree tree;
  for (const auto &c : kNamedCommands) {
    remove_tree(tree.record);
    Args args{"CMD"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // 300 does not fit in a byte: cut to eight bits it would come back as 44, so this also shows
    // that the status keeps its full width.
    RunResult r = tree.vek(args, {{L"VEK_RECORD_STATUS", L"300"}});
    EXPECT_EQ(r.status, 300u) << c.args[0];
    Record rec = tree.only();
    EXPECT_EQ(rec.module, narrow(tree.tools + L"\\" + c.tool)) << c.args[0];
    EXPECT_EQ(rec.cmdline, withHome(c.cmdline, tree.h)) << c.args[0];
  }
}

// Kept out of the tables because the opener comes from the installation's own program folder, not
// from the tools folder on PATH.
constexpr char kOpenLine[] = "\"H/bin/x64/open.exe\" \"my file.txt\"";

TEST(Commands, OpenStartsTheInstallationsOpener) {
  CommandTree tree;
  // The blank in the name shows that the quoting holds: the child must see one argument, not two.
  ASSERT_EQ(tree.vek({"CMD", "open", "my file.txt"}).status, 0u);
  Record rec = tree.only();
  EXPECT_EQ(rec.module, narrow(tree.program(L"open.exe")));
  EXPECT_EQ(rec.cmdline, withHome(kOpenLine, tree.h));
  EXPECT_EQ(tail(rec), Args{"my file.txt"});
}

// Without arguments the line still closes its quotes, so that the program and
// the template's own arguments arrive as written.
TEST(Commands, CommandsWithoutArguments) {
  CommandTree tree;
  ASSERT_EQ(tree.vek({"CMD", "check"}).status, 0u);
  // The list ends at --args: with no user arguments, neither a lone separator nor an empty
  // argument may follow it.
  EXPECT_EQ(tail(tree.only()), (Args{"-e", "tools:::.check_packages()", "VEK_DEFAULT_PACKAGES=",
                                     "LC_COLLATE=C", "--no-restore", "--no-echo", "--args"}));
  remove_tree(tree.record);
  ASSERT_EQ(tree.vek({"CMD", "REMOVE"}).status, 0u);
  EXPECT_EQ(tail(tree.only()),
            (Args{"-f", tree.h + "/share/Vek/REMOVE.Vek", "VEK_DEFAULT_PACKAGES=NULL",
                  "--no-restore", "--no-echo", "--args"}));
  remove_tree(tree.record);
  ASSERT_EQ(tree.vek({"CMD", "open"}).status, 0u);
  EXPECT_EQ(tail(tree.only()), Args{});
  remove_tree(tree.record);
  ASSERT_EQ(tree.vek({"CMD", "config"}).status, 0u);
  EXPECT_EQ(tail(tree.only()), Args{tree.h + "/bin/config.sh"});
}

// Covers a batch file found by its bare name and a built-in, which has no file at all. Both need
// the interpreter.
TEST(Commands, WhatOnlyTheInterpreterCanRunStillReachesIt) {
  CommandTree tree;
  // The 5 travels from the recorder through the batch file and the interpreter to the dispatcher's
  // own result.
  RunResult batch = tree.vek({"CMD", "tool", "x y"}, {{L"VEK_RECORD_STATUS", L"5"}});
  EXPECT_EQ(batch.status, 5u);
  EXPECT_EQ(tail(tree.only()), Args{"x y"});
  RunResult echo = tree.vek({"CMD", "echo", "hello"});
  EXPECT_EQ(echo.status, 0u);
  // Searched for rather than compared, since echo prints its arguments as they stand in the line,
  // quotes included.
  EXPECT_NE(echo.out.find("hello"), std::string::npos) << echo.out;
}

// The usage text follows the invocation name, so both front-ends are run. The empty records show
// that texify itself was not started.
TEST(Commands, TexifyWithoutArgumentsPrintsItsUsage) {
  CommandTree tree;
  RunResult vek = tree.vek({"CMD", "texify"});
  EXPECT_EQ(vek.status, 1u);
  EXPECT_EQ(vek.err, "\nUsage: Vek CMD texify [options] filename\n");
  RunResult vekcmd = tree.vekcmd({"texify"});
  EXPECT_EQ(vekcmd.status, 1u);
  EXPECT_EQ(vekcmd.err, "\nUsage: Vekcmd texify [options] filename\n");
  EXPECT_TRUE(tree.records().empty());
}

// For make the line is "make, a blank, the quoted argument: 9,900 at most.
TEST(Commands, LineBoundIsChecked) {
  CommandTree tree;
  // The opening quote, make and the blank take 6 characters and the argument's quotes 2, which
  // leaves 9900 - 6 - 2 = 9892 for the text.
  const std::size_t longest = 9900 - std::string("\"make ").size() - 2;
  ASSERT_EQ(tree.vek({"CMD", "make", std::string(longest, 'x')}).status, 0u);
  EXPECT_EQ(tail(tree.only()), Args{std::string(longest, 'x')});
  remove_tree(tree.record);
  // One character too many: 6 for the start, 3 for "a" in quotes, 1 blank, and 9889 + 2 for the
  // second argument make 9901.
  RunResult tooLong = tree.vek({"CMD", "make", "a", std::string(longest - 3, 'x')});
  EXPECT_EQ(tooLong.status, 27u);
  EXPECT_EQ(tooLong.err, "command line too long\n");
  // The long argument alone fills the bound, so the engine's template cannot fit beside it,
  // whatever its length.
  RunResult engine = tree.vek({"CMD", "INSTALL", "a", std::string(9900, 'x')});
  EXPECT_EQ(engine.status, 27u);
  EXPECT_EQ(engine.err, "command line too long\n");
  // Holds only because the record of the accepted run was removed above. It shows that both
  // refusals came before a child was started.
  EXPECT_TRUE(tree.records().empty());
}

TEST(Commands, StartupOptionsBeforeCmdReachTheChild) {
  CommandTree tree;
  ASSERT_EQ(tree.vek({"--vanilla", "CMD", "make", "x"}).status, 0u);
  Record vanilla = tree.only();
  // --vanilla must set all four variables for the child, whereas --no-environ below sets just the
  // two VEK_ENVIRON ones.
  for (const char *name : {"VEK_PROFILE_USER", "VEK_PROFILE", "VEK_ENVIRON", "VEK_ENVIRON_USER"})
    EXPECT_EQ(vanilla.env[name], "\r") << name;
  EXPECT_EQ(tail(vanilla), Args{"x"});
  remove_tree(tree.record);
  ASSERT_EQ(tree.vek({"--no-environ", "--quiet", "CMD", "make"}).status, 0u);
  Record noEnviron = tree.only();
  EXPECT_EQ(noEnviron.env["VEK_ENVIRON"], "\r");
  EXPECT_EQ(noEnviron.env["VEK_ENVIRON_USER"], "\r");
  // std::nullopt means that the child has no such variable, which keeps --no-environ apart from
  // --vanilla.
  EXPECT_EQ(noEnviron.env["VEK_PROFILE"], std::nullopt);
  // Options before CMD act through the environment and must not turn up among the child's
  // arguments.
  EXPECT_EQ(tail(noEnviron), Args{});
}

TEST(UnknownWord, SaidByTheDispatcherNotTheInterpreter) {
  CommandTree tree;
  // 9009 is the status that the Windows command interpreter itself gives for an unknown command,
  // so scripts testing for it see the same value.
  RunResult nothing = tree.vek({"CMD", "nosuchword", "x"});
  EXPECT_EQ(nothing.status, 9009u);
  EXPECT_EQ(nothing.err,
            "Vek CMD: 'nosuchword' is neither a command nor a program found in the current "
            "folder or on PATH\n"
            "Run 'Vek CMD --help' for the list of commands.\n");
  // A word that differs only in case is not run as the command. It is reported, with one more line
  // naming the right spelling.
  RunResult cased = tree.vekcmd({"Check", "p"});
  EXPECT_EQ(cased.status, 9009u);
  EXPECT_EQ(cased.err,
            "Vekcmd: 'Check' is neither a command nor a program found in the current folder or "
            "on PATH\n"
            "The command 'check' differs from it only in case.\n"
            "Run 'Vekcmd --help' for the list of commands.\n");
  RunResult batch = tree.vek({"CMD", "batch", "s.Vek"});
  EXPECT_EQ(batch.status, 9009u);
  EXPECT_NE(batch.err.find("The command 'BATCH' differs"), std::string::npos) << batch.err;
  EXPECT_TRUE(tree.records().empty());
  // A tool that the system names and PATH does not hold: what it is and
  // where it was looked for (a copy in the current folder does not count).
  struct Tool {
    Args args;
    const char *program;
    const wchar_t *file;  ///< planted in the current folder
    const char *provided;
  };
  // clang-format off
  const Tool tools[] = {
      {{"CMD", "config", "--help"}, "sh", L"sh.exe",
       "sh is a POSIX shell, such as the one of MSYS2"},
      {{"CMD", "texify", "doc.tex"}, "texify.exe", L"texify.exe",
       "texify is the LaTeX driver of a TeX distribution"},
      {{"CMD", "x.pl"}, "perl", L"perl.exe", "perl is a Perl"},
  };
  // clang-format on
  for (const auto &t : tools) {
    // The planted recorder would leave a record if it were run, so the empty records after the
    // loop prove that it was passed over.
    copy_file(recorder_exe(), tree.root + L"\\" + t.file);
    // PATH loses the tools folder and gains ".", which together with cwd would lead a plain search
    // to the planted copy.
    RunOptions options = tree.options({{L"PATH", L"C:\\windows\\system32;."}});
    options.cwd = tree.root;
    RunResult tool = run(tree.program(L"Vek.exe"), t.args, options);
    EXPECT_EQ(tool.status, 9009u) << t.program;
    EXPECT_TRUE(tool.err.starts_with("unable to run \"" + std::string(t.program) +
                                     "\": not found in the absolute folders of PATH (tools are "
                                     "never taken from the current folder"))
        << tool.err;
    // The leading line break requires the description to start a line of its own.
    EXPECT_NE(tool.err.find(std::string("\n") + t.provided), std::string::npos) << tool.err;
  }
  EXPECT_TRUE(tree.records().empty());
  // A built-in of the interpreter is still the interpreter's.
  RunResult builtin = tree.vek({"CMD", "ver"});
  EXPECT_EQ(builtin.status, 0u);
  EXPECT_EQ(builtin.err, "");
}

// A mistyped command word: the nearest command words, then the list's pointer.
TEST(UnknownWord, SuggestsTheNearestCommands) {
  CommandTree tree;
  struct Case {
    Args args;
    const char *suggestion;  ///< the line between the report and the pointer; "" for none
  };
  // Vekd2pxx is two letters away from both Vekd2pdf and Vekd2txt, so both are named. VEKPROF gets
  // the message about case in place of a suggestion, and maek gets no extra line.
  const Case cases[] = {
      {{"CMD", "INSTAL", "p"}, "Did you mean 'INSTALL'?\n"},
      {{"CMD", "isntall", "p"}, "Did you mean 'INSTALL'?\n"},
      {{"CMD", "chek"}, "Did you mean 'check'?\n"},
      {{"CMD", "bacth", "s.Vek"}, "Did you mean 'BATCH'?\n"},
      {{"CMD", "Vekd2pxx", "a.Vekd"}, "Did you mean one of 'Vekd2pdf', 'Vekd2txt'?\n"},
      {{"CMD", "VEKPROF", "p"}, "The command 'Vekprof' differs from it only in case.\n"},
      {{"CMD", "maek"}, ""},
  };
  for (const auto &c : cases) {
    RunResult r = tree.vek(c.args);
    EXPECT_EQ(r.status, 9009u) << c.args[1];
    // Compared whole, so a suggestion too many fails as surely as a missing one.
    EXPECT_EQ(r.err, "Vek CMD: '" + c.args[1] +
                         "' is neither a command nor a program found in the current folder or "
                         "on PATH\n" +
                         c.suggestion + "Run 'Vek CMD --help' for the list of commands.\n")
        << c.args[1];
  }
  EXPECT_TRUE(tree.records().empty());
}

// Every word of the command table has its child's whole line pinned above (the
// engine's commands, the outside programs, open): a row added without one
// fails here.
TEST(Commands, EveryWordOfTheTableHasAPinnedLine) {
  // A set, since INSTALL and make have several rows. The check runs one way: pinned words that are
  // not in the table, such as tool.sh, do no harm.
  std::set<std::string> pinned{"open"};  // kOpenLine
  for (const auto &c : kEngineCommands)
    pinned.insert(c.word);
  for (const auto &c : kNamedCommands)
    pinned.insert(c.args[0]);
  for (const auto &row : kCommandTable)
    EXPECT_EQ(pinned.count(std::string(row.word)), 1u) << row.word << " has no pinned line";
}

}  // namespace
