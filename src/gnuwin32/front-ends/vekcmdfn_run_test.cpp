// Vek and Vekcmd as users run them, in installed trees.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdtable.h"
#include "hostile.h"
#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"
#include "vekcmdfn.h"

namespace {

const std::string kListText = command_list_text();

// The name appears twice because printUsage writes it in the first line and vekcmdusage writes it
// again after the list.
std::string usage(const std::string &name) {
  return "Usage: " + name + " command args\n\n" + kListText + "\nUse\n  " + name +
         " command --help\nfor usage information for each command.\n\n";
}

std::wstring installed(Home home, const wchar_t *program) {
  return tree_home(home) + L"\\bin\\x64\\" + program;
}

/// A copy of an installed tree whose Vekterm is the recording program.
struct RecordingTree {
  std::wstring home;
  std::wstring record;
  explicit RecordingTree(const std::wstring &name) {
    home = scratch_dir(L"\\" + name);
    copy_tree(tree_home(Home::Plain), home);
    // Comes after copy_tree so that the recorder takes the place of the tree's own Vekterm.exe.
    copy_file(recorder_exe(), home + L"\\bin\\x64\\Vekterm.exe");
    record = home + L"\\record.txt";
  }
  std::wstring program(const wchar_t *name) const { return home + L"\\bin\\x64\\" + name; }
  // The recorder learns from the environment where to write and which status to exit with, so its
  // command line holds nothing but what Vek passed.
  RunOptions options(const std::wstring &status = L"0") const {
    RunOptions o;
    o.env = {{L"VEK_RECORD", record}, {L"VEK_RECORD_STATUS", status}};
    return o;
  }
  // Reads the file again at each call. Runs in one tree add up, and a tree in which the recorder
  // never ran gives an empty list.
  std::vector<Record> records() const { return read_records(record); }
};

TEST(Usage, TextsAndInvocationNames) {
  RunResult vekcmd = run(installed(Home::Plain, L"Vekcmd.exe"), {});
  EXPECT_EQ(vekcmd.status, 0u);
  EXPECT_EQ(vekcmd.err, usage("Vekcmd"));
  EXPECT_EQ(vekcmd.out, "");

  EXPECT_EQ(run(installed(Home::Plain, L"Vekcmd.exe"), {"--help"}).err, usage("Vekcmd"));
  EXPECT_EQ(run(installed(Home::Plain, L"Vekcmd.exe"), {"-h"}).err, usage("Vekcmd"));
  // "CMD" alone puts the command index at 2, equal to argc, so the usage text is printed; with
  // "--help" behind it the index is above 1 and the help word gives the same text.
  EXPECT_EQ(run(installed(Home::Plain, L"Vek.exe"), {"CMD"}).err, usage("Vek CMD"));
  EXPECT_EQ(run(installed(Home::Plain, L"Vek.exe"), {"CMD", "--help"}).err, usage("Vek CMD"));
}

// The dispatcher compares the end of argv[0] with regard to case, so "VEKCMD.EXE" matches none of
// its four suffixes and the name falls back to "Vek CMD".
TEST(Usage, CommandProgramUnderAnotherNameIsVekCmd) {
  RecordingTree tree(L"tree");
  // argv[0] is the name as the caller wrote it; the file system ignores case.
  std::wstring renamed = tree.program(L"VEKCMD.EXE");
  // Without arguments the dispatcher prints the usage and starts no child, so the single record
  // expected below belongs to the "--help" run.
  EXPECT_EQ(run(renamed, {}, tree.options()).err, usage("Vek CMD"));
  // Its --help then takes the main program's path: front-end help, then the list.
  RunResult help = run(renamed, {"--help"}, tree.options());
  EXPECT_EQ(help.status, 0u);
  ASSERT_EQ(tree.records().size(), 1u);
  // The program name is taken from the record itself; what is tested is that "--help" is the one
  // argument after it.
  EXPECT_EQ(tree.records()[0].wargv,
            (std::vector<std::string>{tree.records()[0].wargv[0], "--help"}));
}

TEST(Help, MainProgramRunsTheFrontEndHelpFirst) {
  RecordingTree tree(L"tree");
  for (const char *word : {"-h", "--help"}) {
    // The recorder exits with 5 here, while frontEndHelp drops the child's status and returns
    // success.
    RunResult r = run(tree.program(L"Vek.exe"), {word}, tree.options(L"5"));
    EXPECT_EQ(r.status, 0u) << "the front-end's status is not used";
    EXPECT_EQ(r.err, "\n\nOr: Vek CMD command args\n\n" + kListText +
                         "\nUse\n  Vek CMD command --help\nfor usage information for each "
                         "command.\n\n");
  }
  auto records = tree.records();
  // One record for each of the two help words, both written to the same file.
  ASSERT_EQ(records.size(), 2u);
  for (const auto &rec : records) {
    ASSERT_EQ(rec.argv.size(), 2u);
    EXPECT_EQ(rec.argv[1], "--help");
    EXPECT_EQ(widen(rec.module), tree.program(L"Vekterm.exe"));
    // The program path arrives in its quotes, so a home with blanks would too.
    EXPECT_EQ(rec.cmdline, "\"" + rec.argv[0] + "\" --help");
  }
}

// A home with blanks is expected in its short form, so that the printed path can be used without
// quotes; the search for a blank checks this for the other homes too.
TEST(Home, VekhomeWordPrintsTheHomeWithoutLineEnd) {
  struct {
    Home home;
    bool expectShort;
  } cases[] = {{Home::Plain, false}, {Home::Blank, true}, {Home::NonAscii, false}};
  for (const auto &c : cases) {
    // Only argv[1] decides: the word after VEKHOME neither changes the output nor causes an error.
    RunResult r = run(installed(c.home, L"Vek.exe"), {"VEKHOME", "ignored"});
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.rawOut, narrow(c.expectShort ? short_path(tree_home(c.home)) : tree_home(c.home)));
    EXPECT_EQ(r.rawOut.find(' '), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

/// With an option of the front-end's own among them.
const std::vector<std::string> kHostileArguments = [] {
  auto args = hostile_arguments();
  // Without a CMD word after it, "--vanilla" is an ordinary argument for Vek and must be handed
  // on, not consumed.
  args.push_back("--vanilla");
  return args;
}();

TEST(HandOff, EveryArgumentReachesTheTerminalFrontEndUnchanged) {
  // A plain folder name, one with a blank and one outside ASCII: the program path is quoted and
  // converted along with the arguments, so each kind of home is tried.
  for (const wchar_t *name : {L"Vek", L"Vek Home", L"V\u00ebk-J\u00fcrgen"}) {
    RecordingTree tree(name);
    RunResult r = run(tree.program(L"Vek.exe"), kHostileArguments, tree.options());
    ASSERT_EQ(r.status, 0u) << r.err;
    auto records = tree.records();
    ASSERT_EQ(records.size(), 1u) << narrow(name);
    // argv[0] is copied from the record because its spelling depends on how Vek writes the home;
    // the module check below settles which program really ran.
    std::vector<std::string> expected = {records[0].argv[0]};
    expected.insert(expected.end(), kHostileArguments.begin(), kHostileArguments.end());
    EXPECT_EQ(records[0].argv, expected);
    // The narrow and the wide argument vectors must agree, which shows that no character was lost
    // on the way.
    EXPECT_EQ(records[0].wargv, expected);
    EXPECT_EQ(widen(records[0].module), tree.program(L"Vekterm.exe"));
    EXPECT_FALSE(file_exists(tree.home + L"\\bin\\x64\\injected.txt"));
  }
}

TEST(HandOff, LineIsBuiltAsTheInterpreterWouldHaveBeenGivenIt) {
  RecordingTree tree(L"tree");
  // Asks Vek for its own spelling of the home, which the expected lines need. This run prints and
  // returns before any child is started, so it adds no record and records[0] is the run with
  // arguments.
  std::string home = run(tree.program(L"Vek.exe"), {"VEKHOME"}).rawOut;
  run(tree.program(L"Vek.exe"), {"--vanilla", "my file.txt", ""}, tree.options());
  run(tree.program(L"Vek.exe"), {}, tree.options());
  auto records = tree.records();
  ASSERT_EQ(records.size(), 2u);
  // The outer quotes are gone; what remains is what cmd would have run, but
  // without arguments the program's own closing quote stays, which cmd's rule
  // would have taken instead of the missing outer one.
  EXPECT_EQ(records[0].cmdline,
            "\"" + home + "/bin/x64/Vekterm.exe\" \"--vanilla\" \"my file.txt\" \"\"");
  EXPECT_EQ(records[1].cmdline, "\"" + home + "/bin/x64/Vekterm.exe\"");
  EXPECT_EQ(records[1].argv, std::vector<std::string>{home + "/bin/x64/Vekterm.exe"});
}

TEST(HandOff, ExitStatusPassesThroughWhole) {
  RecordingTree tree(L"tree");
  // Values above 255 would change if the status were cut to one byte: 256 would arrive as 0 and
  // 300 as 44. On Windows, where unsigned long has 32 bits, -1 is expected as 4294967295.
  for (const wchar_t *status : {L"0", L"1", L"255", L"256", L"300", L"65536", L"-1"}) {
    RunResult r = run(tree.program(L"Vek.exe"), {"x"}, tree.options(status));
    EXPECT_EQ(r.status, static_cast<unsigned long>(std::stol(status))) << narrow(status);
  }
}

TEST(HandOff, LineBoundIs9900Characters) {
  RecordingTree tree(L"tree");
  std::string home = run(tree.program(L"Vek.exe"), {"VEKHOME"}).rawOut;
  // ""HOME/bin/x64/Vekterm.exe" then a blank and the argument in its quotes.
  size_t head = 2 + home.size() + std::string("/bin/x64/Vekterm.exe").size() + 1;
  // Takes off the blank and the argument's two quotes, so that the line reaches exactly 9900
  // without the outer closing quote. A head of 29 leaves 9868 letters.
  std::string fits(9900 - head - 1 - 2, 'a');
  // "short" adds 8 characters, its five letters with a blank and two quotes, to a line that is
  // already full.
  RunResult ok = run(tree.program(L"Vek.exe"), {"short", fits}, tree.options());
  EXPECT_EQ(ok.status, 27u) << "two arguments go past the bound";
  EXPECT_EQ(ok.err, "command line too long\n");
  EXPECT_TRUE(tree.records().empty()) << "nothing is started";

  RunResult exact = run(tree.program(L"Vek.exe"), {fits}, tree.options());
  EXPECT_EQ(exact.status, 0u) << exact.err;
  ASSERT_EQ(tree.records().size(), 1u);
  EXPECT_EQ(tree.records()[0].argv.at(1), fits);

  // One letter past the bound. The record count stays at 1, from the exact run, because a refused
  // line starts nothing.
  RunResult over = run(tree.program(L"Vek.exe"), {fits + "a"}, tree.options());
  EXPECT_EQ(over.status, 27u);
  EXPECT_EQ(over.err, "command line too long\n");
  EXPECT_EQ(tree.records().size(), 1u);
}

TEST(HandOff, MissingTerminalFrontEndIsReportedNotRunByTheInterpreter) {
  RecordingTree tree(L"tree");
  std::wstring vekterm = tree.program(L"Vekterm.exe");
  // Only the scratch copy loses its Vekterm; the installed tree that other tests run from stays
  // whole.
  DeleteFileW(vekterm.c_str());
  RunResult r = run(tree.program(L"Vek.exe"), {"x"}, tree.options());
  EXPECT_NE(r.status, 0u);
  EXPECT_EQ(r.status, 9009u);
  // The message must be the program's own and name what could not be started, so both parts are
  // looked for and the interpreter's wording is ruled out.
  EXPECT_NE(r.err.find("unable to run"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Vekterm.exe"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("not recognized"), std::string::npos) << "no interpreter message";
}

TEST(Dispatcher, HomeNotFoundIsFatal) {
  // Vek directly under a drive root has too few levels: the box, then status 1.
  std::wstring exe = L"C:\\vek_top_level.exe";
  // The dispatcher asks take_home for three levels, which a program directly below the drive root
  // does not have.
  copy_file(installed(Home::Plain, L"Vek.exe"), exe);
  EXPECT_EQ(run(exe, {}).status, 1u);
  // The copy lies outside the scratch folders, so it is removed by hand. The check above is an
  // EXPECT, not an ASSERT, so that this line is reached even when the status is wrong.
  DeleteFileW(exe.c_str());
}

}  // namespace
