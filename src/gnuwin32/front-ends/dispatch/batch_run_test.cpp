// Batch mode as users run it. Vekterm is the recorder here, which can write to
// both of its streams in turn, so that these tests hold for the real one too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

// Drops argv[0], the program's own name, so that tests compare arguments only. An empty argv gives
// an empty list, because begin() + 1 would then point past the end.
Args tail(const Record &r) {
  return r.argv.empty() ? Args{} : Args(r.argv.begin() + 1, r.argv.end());
}

// Lets the expected text be written with plain "\n" whichever line ending the child used; every
// '\r' goes, not just those before a newline.
std::string withoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

// Puts CMD BATCH before args and runs Vek.exe in tree.root, so that a relative name such as
// "s.Vek" means the file a test has written there, and a derived output name lands there too.
RunResult batch(const CommandTree &tree, const Args &args, const EnvChanges &changes = {}) {
  Args all{"CMD", "BATCH"};
  all.insert(all.end(), args.begin(), args.end());
  RunOptions options = tree.options(changes);
  options.cwd = tree.root;
  return run(tree.program(L"Vek.exe"), all, options);
}

// The recorder writes six lines, the odd ones to stdout and the even ones to stderr, so the file
// shows the right order only if both streams share it. Status 300 does not fit in one byte (it
// would come back as 44), which shows that the status is passed on whole.
TEST(Batch, BothStreamsLandInTheOutputFileInOrder) {
  CommandTree tree;
  std::string script = narrow(tree.root + L"\\script.Vek");
  write_file(widen(script), "show hi\n");
  RunResult r = batch(tree, {script},
                      {{L"VEK_RECORD_ALTERNATE", L"6"}, {L"VEK_RECORD_STATUS", L"300"}});
  EXPECT_EQ(r.status, 300u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(withoutCarriageReturns(read_file(tree.root + L"\\script.Vekout")),
            "stdout line 1\nstderr line 2\nstdout line 3\nstderr line 4\nstdout line 5\n"
            "stderr line 6\n");
  Record rec = tree.only();
  // The raw line is compared as well as the split arguments, since splitting loses the quotes: the
  // program and the script are quoted, the fixed options are not.
  EXPECT_EQ(rec.cmdline,
            "\"" + tree.h + "/bin/x64/Vekterm.exe\" -f \"" + script + "\" --restore --save");
  EXPECT_EQ(tail(rec), (Args{"-f", script, "--restore", "--save"}));
  EXPECT_EQ(rec.env["VEK_BATCH"], "1234");
}

// The real Vekterm and the stand-in engine: the script's output and its error
// message land in the derived output file in order, and its status comes back.
TEST(Batch, EndToEndWithTheEngine) {
  // The second round has a non-ASCII installation and a non-ASCII script folder, so both kinds of
  // path go through the dispatcher and the engine.
  for (Home home : {Home::Plain, Home::NonAscii}) {
    std::wstring dir = scratch_dir(home == Home::Plain ? L"" : L"-" + widen("ü"));
    write_file(dir + L"\\ok.Vek", "show one\nenv VEK_BATCH\nquit 7\n");
    write_file(dir + L"\\bad.Vek", "show before\nno such statement\nshow after\n");
    RunOptions options;
    options.cwd = dir;
    // Unsets both variables for the run, so that values in the tester's own environment cannot add
    // options or change what "env VEK_BATCH" prints.
    options.env = {{L"VEK_BATCH", std::nullopt}, {L"VEK_BATCH_OPTIONS", std::nullopt}};
    std::wstring vek = tree_home(home) + L"\\bin\\x64\\Vek.exe";

    // The input is an absolute path and no output is named, so the output is expected beside the
    // script: ok.Vek gives ok.Vekout in the same folder.
    RunResult ok = run(vek, {"CMD", "BATCH", "--no-echo", narrow(dir + L"\\ok.Vek")}, options);
    EXPECT_EQ(ok.status, 7u) << ok.err;
    EXPECT_EQ(withoutCarriageReturns(read_file(dir + L"\\ok.Vekout")), "one\n1234\n");

    // Here both names are relative and resolve against options.cwd. The script stops at its second
    // statement, so "after" must not appear in out.txt.
    RunResult bad = run(vek, {"CMD", "BATCH", "--no-echo", "--no-timing", "bad.Vek", "out.txt"},
                        options);
    EXPECT_NE(bad.status, 0u);
    EXPECT_EQ(withoutCarriageReturns(read_file(dir + L"\\out.txt")),
              "before\nError: unknown statement: no such statement"
              " (help lists the statements)\n");
    EXPECT_EQ(bad.err, "") << "the dispatcher itself reports nothing";
  }
}

// Only VEK_HOME and the command environment file: the rest stays the parent's.
TEST(Batch, ChildSeesOnlyTheHomeEnvironment) {
  // Other commands would have VEK_VERSION overwritten with 4.6.0 and the architecture directory
  // put before PATH by set_command_environment. The parent's 1.0 and the unextended PATH show that
  // BATCH does without that step, while MAKE shows that the environment file was still read.
  CommandTree tree;
  write_file(tree.root + L"\\s.Vek", "show hi\n");
  ASSERT_EQ(batch(tree, {"s.Vek"}, {{L"VEK_VERSION", L"1.0"}}).status, 0u);
  Record rec = tree.only();
  EXPECT_EQ(rec.env["VEK_HOME"]->find('\\'), std::string::npos);
  EXPECT_EQ(rec.env["MAKE"], "make");
  EXPECT_EQ(rec.env["VEK_VERSION"], "1.0");
  EXPECT_EQ(rec.env["PATH"], narrow(tree.tools + L";" + tree.oldPath));
  EXPECT_EQ(rec.env["VEK_CMD"], std::nullopt);
  EXPECT_EQ(rec.env["BINDIR"], std::nullopt);
}

// One set of BATCH arguments and what must come of it. The test creates infile under tree.root and
// also expects that same spelling after "-f"; output is relative to tree.root too.
struct NameCase {
  Args args;
  const char *infile;
  const wchar_t *output;
  Args childOptions;  ///< after "--restore --save"
  // False when the arguments hold --no-timing, in which case the child must not see VEK_BATCH at
  // all.
  bool timing = true;
};

// The ".Vek" ending is matched with its case, so script.vek becomes script.vek.Vekout. Options
// count only before the input name: "--help" after it is an output file, and after "--" a name may
// start with '-'. An option with a blank, "--x y", reaches the child as two arguments.
TEST(Batch, OptionsAndOutputNames) {
  CommandTree tree;
  // clang-format off
  const NameCase cases[] = {
      {{"script.Vek"}, "script.Vek", L"script.Vekout", {}},
      {{"script"}, "script", L"script.Vekout", {}},
      {{"script.vek"}, "script.vek", L"script.vek.Vekout", {}},
      {{"--vanilla", "--no-timing", "script.Vek", "out.txt"}, "script.Vek", L"out.txt",
       {"--vanilla"}, false},
      {{"--", "-odd.Vek"}, "-odd.Vek", L"-odd.Vekout", {}},
      {{"script.Vek", "--help"}, "script.Vek", L"--help", {}},
      {{"-", "--x y", "s.Vek"}, "s.Vek", L"s.Vekout", {"-", "--x", "y"}},
  };
  // clang-format on
  for (const auto &c : cases) {
    // Clears the previous case's record, so that tree.only() below reads this run.
    remove_tree(tree.record);
    write_file(tree.root + L"\\" + widen(c.infile), "show hi\n");
    std::wstring output = tree.root + L"\\" + c.output;
    // The first two cases both derive script.Vekout; without this removal the second would pass on
    // the file left by the first.
    remove_tree(output);
    RunResult r = batch(tree, c.args);
    EXPECT_EQ(r.status, 0u) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_TRUE(file_exists(output)) << c.args[0];
    Record rec = tree.only();
    Args got = tail(rec);
    // The slices below step four arguments into got, so a shorter list has to end the test here.
    ASSERT_GE(got.size(), 4u) << c.args[0];
    EXPECT_EQ(Args(got.begin(), got.begin() + 4), (Args{"-f", c.infile, "--restore", "--save"}))
        << c.args[0];
    EXPECT_EQ(Args(got.begin() + 4, got.end()), c.childOptions) << c.args[0];
    EXPECT_EQ(rec.env["VEK_BATCH"], c.timing ? std::optional<std::string>("1234") : std::nullopt)
        << c.args[0];
  }
}

// The order is the fixed options, then VEK_BATCH_OPTIONS, then those of the command line. The two
// blanks in "--a  --b" separate two options and do not produce an empty argument between them.
TEST(Batch, OptionsFromTheEnvironmentComeFirst) {
  CommandTree tree;
  write_file(tree.root + L"\\s.Vek", "show hi\n");
  ASSERT_EQ(batch(tree, {"--vanilla", "s.Vek"}, {{L"VEK_BATCH_OPTIONS", L"--a  --b"}}).status, 0u);
  EXPECT_EQ(tail(tree.only()),
            (Args{"-f", "s.Vek", "--restore", "--save", "--a", "--b", "--vanilla"}));
}

// Each case must fail before a child starts and before s.Vekout is made. The long ones put the
// length in different places: VEK_BATCH_OPTIONS with 9999 or 9998 characters, an option of 9900
// dashes followed by another option, and a single option of 1 + 9899 = 9900 characters. All of
// these give status 27 and the same message.
TEST(Batch, FailuresAndTheirStatuses) {
  CommandTree tree;
  write_file(tree.root + L"\\s.Vek", "show hi\n");
  struct Case {
    const char *what;
    Args args;
    EnvChanges env;
    unsigned long status;
    const char *err;
  };
  // clang-format off
  const Case cases[] = {
      {"no input", {"--no-timing"}, {}, 1, "no input file\n"},
      {"missing directory", {"s.Vek", "missing\\out.txt"}, {}, 2, "unable to open output file\n"},
      {"options from the environment", {"s.Vek"},
       {{L"VEK_BATCH_OPTIONS", std::wstring(9999, L'e')}}, 27, "command line too long\n"},
      {"the whole line", {"s.Vek"},
       {{L"VEK_BATCH_OPTIONS", std::wstring(9998, L'e')}}, 27, "command line too long\n"},
      {"an option", {std::string(9900, '-'), "-x", "s.Vek"}, {}, 27, "command line too long\n"},
      {"line with options", {"-" + std::string(9899, 'o'), "s.Vek"}, {}, 27,
       "command line too long\n"},
  };
  // clang-format on
  for (const auto &c : cases) {
    // Keeps a file left by one case from being blamed on the next.
    remove_tree(tree.root + L"\\s.Vekout");
    RunResult r = batch(tree, c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_FALSE(file_exists(tree.root + L"\\s.Vekout")) << c.what;
  }
  // One check after the loop covers all the cases, because the loop never clears the records.
  EXPECT_TRUE(tree.records().empty());
}

// The dispatcher's own message goes to its original standard error. An output
// file made for the run is not left behind; an earlier one keeps its content.
TEST(Batch, VektermThatCannotStart) {
  CommandTree tree;
  write_file(tree.root + L"\\s.Vek", "show hi\n");
  // With the program gone, the failure comes at the start of the child, when the output file may
  // already have been opened.
  remove_tree(tree.program(L"Vekterm.exe"));
  RunResult r = batch(tree, {"s.Vek"});
  EXPECT_EQ(r.status, 3u);
  // With the system's reason and error number (Windows: "The system cannot
  // find the file specified").
  EXPECT_TRUE(r.err.starts_with("unable to run Vekterm.exe: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with(" (error 2)\n")) << r.err;
  EXPECT_FALSE(file_exists(tree.root + L"\\s.Vekout"));

  // The second run finds an output file already there. This write has to come after the check
  // above, which needs the file to be absent at first.
  write_file(tree.root + L"\\s.Vekout", "the last run's output\n");
  RunResult again = batch(tree, {"s.Vek"});
  EXPECT_EQ(again.status, 3u);
  EXPECT_EQ(again.err, r.err);
  EXPECT_EQ(read_file(tree.root + L"\\s.Vekout"), "the last run's output\n");
}

// An input that is missing, a folder or unreadable: said at the console,
// status 1, nothing run, and the output file as it was (the engine would have
// put its "cannot open file" there, over the last run's results).
TEST(Batch, AnInputThatCannotBeReadIsRefusedBeforeTheOutputIsTouched) {
  CommandTree tree;
  const std::string earlier = "the last run's results\n";
  make_dirs(tree.root + L"\\folder.Vek");
  write_file(tree.root + L"\\locked.Vek", "show hi\n");
  // Share mode 0 refuses any other open while this handle lives, so the run gets system error 32,
  // a sharing violation. The handle must therefore stay open until the loop is done.
  HANDLE locked = CreateFileW((tree.root + L"\\locked.Vek").c_str(), GENERIC_READ | GENERIC_WRITE,
                              0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  struct Case {
    const char *infile;
    const char *why;
  };
  const Case cases[] = {
      {"nosuch.Vek", "not found"},
      {"nodir\\x.Vek", "not found"},
      {"folder.Vek", "is a folder, not a file"},
      // A trailing backslash names a folder, never a script; and it could
      // not take the closing quote of the engine's line with it.
      {"folder.Vek\\", "is a folder, not a file"},
      {"a dir\\\\", "not found"},
      {"locked.Vek", "cannot be read (system error 32)"},
  };
  for (const auto &c : cases) {
    // Written anew for each case, so that damage done by one run cannot show up as a failure of a
    // later one.
    write_file(tree.root + L"\\results.txt", earlier);
    RunResult r = batch(tree, {c.infile, "results.txt"});
    EXPECT_EQ(r.status, 1u) << c.infile;
    EXPECT_EQ(r.err, "input file " + std::string(c.infile) + " " + c.why +
                         ": nothing was run, results.txt was left as it was\n");
    EXPECT_EQ(read_file(tree.root + L"\\results.txt"), earlier) << c.infile;
  }
  CloseHandle(locked);
  // A derived output name is not made.
  RunResult derived = batch(tree, {"--vanilla", "nosuch.Vek"});
  EXPECT_EQ(derived.status, 1u);
  EXPECT_EQ(derived.err,
            "input file nosuch.Vek not found: nothing was run, nosuch.Vekout was left "
            "as it was\n");
  EXPECT_FALSE(file_exists(tree.root + L"\\nosuch.Vekout"));
  EXPECT_TRUE(tree.records().empty());
}

// The expected help text. Only the name in the usage line varies: "Vek CMD" through Vek.exe,
// "Vekcmd" when that program is run directly.
std::string help(const std::string &name) {
  return "Usage: " + name +
         " BATCH [options] infile [outfile]\n\n"
         "Run Vek non-interactively with input from infile and place output (stdout\n"
         "and stderr) to another file.  If not given, the name of the output file\n"
         "is the one of the input file, with a possible '.Vek' extension stripped,\n"
         "and '.Vekout' appended.\n\n"
         "Options:\n  -h, --help\t\tprint short help message and exit\n"
         "  -v, --version\t\tprint version info and exit\n"
         "  --no-timing\t\tdo not report the timings\n"
         "  --\t\t\tend processing of options\n\n"
         "Further arguments starting with a '-' are considered as options as long\n"
         "as '--' was not encountered, and are passed on to the Vek process, which\n"
         "by default is started with '--restore --save'.\n\n"
         "Report bugs at <https://vek-project.example/>.\n";
}

TEST(Batch, HelpAndVersion) {
  CommandTree tree;
  // An earlier option does not hide -h, and no input file is needed. The help text is expected on
  // standard error, with status 0.
  RunResult h = batch(tree, {"--vanilla", "-h"});
  EXPECT_EQ(h.status, 0u);
  EXPECT_EQ(h.err, help("Vek CMD"));
  RunOptions o = tree.options();
  // Calls run directly because batch() would put CMD in front, a word that Vekcmd.exe is not given
  // here.
  RunResult viaVekcmd = run(tree.program(L"Vekcmd.exe"), {"BATCH", "--help"}, o);
  EXPECT_EQ(viaVekcmd.err, help("Vekcmd"));
  // This test never writes s.Vek, so status 0 shows that the version option ends the run before
  // the input is looked at.
  for (const char *option : {"-v", "--version"}) {
    RunResult v = batch(tree, {option, "s.Vek"});
    EXPECT_EQ(v.status, 0u);
    for (const char *part : {"4.6.0", "Under development (unstable)", "2026-02-14", "r89420"})
      EXPECT_NE(v.err.find(part), std::string::npos) << part << " in " << v.err;
  }
  EXPECT_TRUE(tree.records().empty());
  EXPECT_FALSE(file_exists(tree.root + L"\\s.Vekout"));
}

// However the two names are spelled, one file is refused before anything is
// opened for writing.
TEST(BatchRefusals, OutputThatIsTheInput) {
  // The spellings differ in case and in a leading ".\", so comparing the two names as text would
  // not find them equal. The script is read back after each run because opening it for output
  // would have emptied it.
  CommandTree tree;
  const std::string script = "show hi\nquit 0\n";
  write_file(tree.root + L"\\s.Vek", script);
  for (const char *out : {"s.Vek", "S.VEK", ".\\s.Vek"}) {
    RunResult r = batch(tree, {"s.Vek", out});
    EXPECT_EQ(r.status, 2u) << out;
    EXPECT_EQ(r.err, "the output file " + std::string(out) +
                         " is the input file itself: nothing was run\n");
    EXPECT_EQ(read_file(tree.root + L"\\s.Vek"), script) << out;
  }
  // The same check with the unusual spelling on the input side.
  RunResult dotted = batch(tree, {".\\S.VEK", "s.Vek"});
  EXPECT_EQ(dotted.status, 2u);
  EXPECT_EQ(read_file(tree.root + L"\\s.Vek"), script);
  EXPECT_TRUE(tree.records().empty());
}

// Placed between quotes on the child's line, this name would end at its first inner quote and
// --vanilla would become an argument of its own. It is refused with status 1 and nothing is run.
TEST(BatchRefusals, InputNameWithADoubleQuote) {
  CommandTree tree;
  RunResult r = batch(tree, {"s.Vek\" --vanilla \"x"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "the input file name holds a double quote, which no file name can\n");
  EXPECT_TRUE(tree.records().empty());
}

}  // namespace
