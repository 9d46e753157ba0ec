// Vekterm as users and terminal emulators start it, in installed trees: the
// engine's and the toolkit's calls as the stand-ins trace them, the restart
// under a recording winpty, the version check.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend_testing.h"
#include "hostile.h"
#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

using Names = std::vector<std::string>;

/// A scratch folder with the trace file, and the options that name it.

/// A folder holding a recording winpty.exe, put first on the child's PATH.
struct RecordingWinpty {
  // Folder of the recording winpty.exe, below the scratch folder and not in it, so that it is
  // found through PATH alone.
  std::wstring dir;
  // File to which each start of winpty.exe adds one record, the probe first and then the restart.
  std::wstring record;
  // Changes the environment in t's options, so it has to be built before those options are passed
  // to a run or copied. The status is what the recorder ends with: "0" makes the probe succeed,
  // and any other value makes winptyAnswers return false.
  explicit RecordingWinpty(Traced &t, const wchar_t *status = L"0") {
    dir = t.dir + L"\\winpty";
    record = t.dir + L"\\winpty-record.txt";
    copy_file(recorder_exe(), dir + L"\\winpty.exe");
    const wchar_t *path = _wgetenv(L"PATH");
    // The rest of the search path is kept behind the new folder; _wgetenv returns null when PATH
    // is not set.
    t.set(L"PATH", dir + L";" + (path ? path : L""));
    t.set(L"VEK_RECORD", record);
    t.set(L"VEK_RECORD_STATUS", status);
  }
  std::vector<Record> records() const { return read_records(record); }
};

TEST(VektermEngine, ShowWindowValueOfTheStartupInformationReachesTheToolkit) {
  // As a shortcut set to "Minimized" (7) or "Maximized" (3) starts a program;
  // unset, the default 10.
  for (const wchar_t *program : {L"Vekterm.exe", L"Vekgui.exe"})
    for (std::optional<unsigned short> show :
         {std::optional<unsigned short>{0}, std::optional<unsigned short>{3},
          std::optional<unsigned short>{7}, std::optional<unsigned short>{}}) {
      Traced t;
      t.options.showWindow = show;
      RunResult r = run(installed_program(Home::Plain, program), {"-e", "quit 0"}, t.options);
      EXPECT_EQ(r.status, 0u) << r.err;
      auto calls = t.calls();
      ASSERT_FALSE(calls.empty());
      // The toolkit's start comes before anything AppMain does, so it is the first call in the
      // trace for both programs.
      EXPECT_EQ(calls[0].name, "GA_startgraphapp");
      EXPECT_EQ(calls[0].get("show"), show ? std::to_string(*show) : "10") << narrow(program);
    }
}

TEST(VektermEngine, NonInteractiveCallsInOrder) {
  Traced t;
  std::wstring vekterm = installed_program(Home::Plain, L"Vekterm.exe");
  RunResult r = run(vekterm, {"-e", "show hi", "--args", "x y"}, t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "> show hi\nhi\n");
  auto calls = t.calls();
  // Vek_is_redirection_tty appears once because talksThroughTerminalPipes stops at its first
  // condition when standard input is no terminal pipe. Vek_gl_tab_set and the history calls are
  // missing because Vek_Interactive is off.
  EXPECT_EQ(call_names(calls),
            (Names{"GA_startgraphapp", "Vek_is_redirection_tty", "getDLLVersion", "cmdlineoptions",
                   "GA_initapp", "readconsolecfg", "Vekf_mainloop"}));
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].get("instance"), "module");
  EXPECT_EQ(calls[0].get("previous"), "null");
  EXPECT_EQ(calls[0].get("show"), "10");
  EXPECT_EQ(calls[1].get("fd"), "0");
  // CharacterMode is already set when the version is compared, because AppMain assigns it just
  // before checkEngineVersion.
  EXPECT_EQ(calls[2].get("CharacterMode"), "1");
  EXPECT_EQ(calls[3].all("arg"), (Names{narrow(vekterm), "-e", "show hi", "--args", "x y"}));
  EXPECT_EQ(calls[3].get("Vek_Interactive"), "0");
  EXPECT_EQ(calls[4].get("argc"), "0");
  EXPECT_EQ(calls[4].get("argv"), "null");
  EXPECT_EQ(calls[6].get("Vek_Interactive"), "0");
}

TEST(VektermEngine, InteractiveFromTheStartWithHistory) {
  Traced t;
  // The size and file name set here must show up in gl_hist_init and gl_loadhistory below, which
  // works only because AppMain calls readconsolecfg before startInteractiveConsole.
  write_file(t.dir + L"\\console.cfg", "historysize = 77\nhistoryfile = hist.txt\n");
  write_file(t.dir + L"\\hist.txt", "show one\nshow two\n");
  t.set(L"VEK_STANDIN_CONSOLECFG", t.dir + L"\\console.cfg");
  // Input from a terminal's pipe, output to a plain pipe: interactive, no restart.
  RunResult r = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekterm.exe"), {},
                                        t.options, {.input = true, .output = false},
                                        "show typed\nquit 5\n");
  EXPECT_EQ(r.status, 5u) << r.err;
  // Piped input is not echoed: the first prompt is followed by the output of "show typed", and the
  // second is left open by "quit 5".
  EXPECT_EQ(r.out, "> typed\n> ");
  auto calls = t.calls();
  // The second Vek_is_redirection_tty asks about standard output and answers 0, which rules out
  // the restart. Vek_gl_tab_set stands before cmdlineoptions because the run is interactive before
  // any option is read.
  EXPECT_EQ(call_names(calls),
            (Names{"GA_startgraphapp", "Vek_is_redirection_tty", "Vek_is_redirection_tty",
                   "getDLLVersion", "Vek_gl_tab_set", "cmdlineoptions", "GA_initapp",
                   "readconsolecfg", "gl_hist_init", "gl_loadhistory", "saveConsoleTitle",
                   "Vekf_mainloop"}));
  ASSERT_EQ(calls.size(), 12u);
  EXPECT_EQ(calls[1].get("result"), "1");
  EXPECT_EQ(calls[2].get("fd"), "1");
  EXPECT_EQ(calls[2].get("result"), "0");
  EXPECT_EQ(calls[8].get("size"), "77");
  EXPECT_EQ(calls[8].get("flag"), "1");
  EXPECT_EQ(calls[9].get("file"), "hist.txt");
  EXPECT_EQ(calls[9].get("entries"), "2");
  EXPECT_EQ(calls[11].get("Vek_Interactive"), "1");
}

TEST(VektermEngine, InteractiveOnlyAfterTheOptions) {
  struct Case {
    std::vector<std::string> args;
    Names calls;
  };
  // In both cases Vek_Interactive becomes true only inside cmdlineoptions, so Vek_gl_tab_set,
  // which AppMain decides on earlier, is missing while gl_hist_init is there. With --no-restore,
  // gl_loadhistory is left out as well.
  const Case cases[] = {
      {{"--interactive", "--no-restore"},
       {"GA_startgraphapp", "Vek_is_redirection_tty", "getDLLVersion", "cmdlineoptions",
        "GA_initapp", "readconsolecfg", "gl_hist_init", "saveConsoleTitle", "Vekf_mainloop"}},
      {{"--ess"},
       {"GA_startgraphapp", "Vek_is_redirection_tty", "getDLLVersion", "cmdlineoptions",
        "GA_initapp", "readconsolecfg", "gl_hist_init", "gl_loadhistory", "saveConsoleTitle",
        "Vekf_mainloop"}},
  };
  for (const auto &c : cases) {
    Traced t;
    RunOptions o = t.options;
    o.input = "quit 0\n";
    RunResult r = run(installed_program(Home::Plain, L"Vekterm.exe"), c.args, o);
    EXPECT_EQ(r.status, 0u) << c.args[0] << r.err;
    EXPECT_EQ(call_names(t.calls()), c.calls) << c.args[0];
  }
}

TEST(VektermEngine, UnknownStatementEndsANonInteractiveRun) {
  Traced t;
  // The unknown statement ends the run with status 1 before the second -e is reached, so "show
  // never" prints nothing.
  RunResult r = run(installed_program(Home::Plain, L"Vekterm.exe"),
                    {"--no-echo", "-e", "nonsense", "-e", "show never"}, t.options);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "Error: unknown statement: nonsense (help lists the statements)\n");
  EXPECT_EQ(r.out, "");
}

TEST(VektermVersion, MismatchStopsBeforeAnyOtherEngineCall) {
  // The versions are compared with strcmp, so a trailing blank, a shortened number and an empty
  // string are refused just like a different number.
  for (const wchar_t *version : {L"4.6.1", L"4.6.0 ", L"4.6", L""}) {
    Traced t;
    t.set(L"VEK_STANDIN_VERSION", version);
    RunResult r = run(installed_program(Home::Plain, L"Vekterm.exe"), {"-e", "show no"}, t.options);
    EXPECT_EQ(r.status, 1u) << narrow(version);
    EXPECT_EQ(r.err, "Error: VEK.DLL version does not match\n") << narrow(version);
    EXPECT_EQ(r.out, "");
    // The one Vek_is_redirection_tty call belongs to the winpty check, which AppMain makes before
    // the version check.
    EXPECT_EQ(call_names(t.calls()),
              (Names{"GA_startgraphapp", "Vek_is_redirection_tty", "getDLLVersion"}));
  }
}

// One command line of Vekterm, and whether it is expected to be handed to winpty when both streams
// are terminal pipes.
struct RestartCase {
  std::vector<std::string> args;
  bool restarted;
};

TEST(VektermRestart, WhichArgumentsRestartUnderWinpty) {
  // The less obvious rows: --file=s.Vek in one word does not prevent the restart, while -f and
  // --file as words of their own do; --ess after "-f s.Vek" brings it back, but directly after -e
  // it does not; and -e counts even behind --args.
  const RestartCase cases[] = {
      {{}, true},
      {{"--vanilla"}, true},
      {{"-e", "quit 0"}, false},
      {{"-f", "s.Vek"}, false},
      {{"--file"}, false},
      {{"--file=s.Vek"}, true},
      {{"-f", "s.Vek", "--ess"}, true},
      {{"-e", "--ess"}, false},
      {{"-f"}, false},
      {{"--ess", "--args", "-e", "x"}, false},
  };
  for (const auto &c : cases) {
    std::string shown;
    for (const auto &a : c.args)
      shown += "[" + a + "]";
    Traced t;
    RecordingWinpty winpty(t);
    // Gives the cases that stay in this process and name s.Vek a script that ends at once; the
    // "quit 0" on standard input below does the same for a run that reads its statements from
    // there.
    write_file(t.dir + L"\\s.Vek", "quit 0\n");
    std::wstring vekterm = installed_program(Home::Plain, L"Vekterm.exe");
    RunResult r = run_with_terminal_pipes(vekterm, c.args, t.options, {}, "quit 0\n");
    EXPECT_FALSE(r.timedOut) << shown;
    auto records = winpty.records();
    auto names = call_names(t.calls());
    // Without a restart, winpty must not even be probed, because restart_is_interactive is asked
    // before winptyAnswers. Reaching getDLLVersion shows that the run went on here; its exit
    // status is not checked.
    if (!c.restarted) {
      EXPECT_TRUE(records.empty()) << shown;
      EXPECT_TRUE(has_call(t.calls(), "getDLLVersion")) << shown;
      continue;
    }
    EXPECT_EQ(r.status, 0u) << shown << r.err;
    // One record for the probe and one for the restart; the indexes below rely on both.
    ASSERT_EQ(records.size(), 2u) << shown;
    EXPECT_EQ(records[0].argv, (Names{"winpty.exe", "--version"})) << shown;
    // winpty gets the full path of Vekterm as its first argument, followed by the caller's
    // arguments in their order.
    Names expected = {"winpty.exe", narrow(vekterm)};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(records[1].argv, expected) << shown;
    // No version check and no engine start in the restarting process.
    EXPECT_EQ(names,
              (Names{"GA_startgraphapp", "Vek_is_redirection_tty", "Vek_is_redirection_tty"}))
        << shown;
  }
}

TEST(VektermRestart, EveryArgumentReachesTheRestartedProgramUnchanged) {
  const Names &args = hostile_arguments();
  Traced t;
  RecordingWinpty winpty(t);
  std::wstring vekterm = installed_program(Home::NonAscii, L"Vekterm.exe");
  // No input is needed, because the recorder stands in for winpty and never starts Vekterm again.
  RunResult r = run_with_terminal_pipes(vekterm, args, t.options, {});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "");
  auto records = winpty.records();
  ASSERT_EQ(records.size(), 2u);
  Names expected = {"winpty.exe", narrow(vekterm)};
  expected.insert(expected.end(), args.begin(), args.end());
  // Both views of the command line are compared, so an argument damaged in only one of them is
  // noticed too.
  EXPECT_EQ(records[1].argv, expected);
  EXPECT_EQ(records[1].wargv, expected);
}

TEST(VektermRestart, FailingOrMissingWinptyMeansRunningHere) {
  {
    Traced t;
    // The recorder runs but ends with 1. winptyAnswers accepts only 0, so restartUnderWinpty
    // returns false and AppMain goes on in this process, with the typed input still unread.
    RecordingWinpty failing(t, L"1");
    RunResult r = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekterm.exe"), {},
                                          t.options, {}, "show here\nquit 4\n");
    EXPECT_EQ(r.status, 4u) << r.err;
    auto records = failing.records();
    ASSERT_EQ(records.size(), 1u);  // the probe only
    EXPECT_EQ(records[0].argv, (Names{"winpty.exe", "--version"}));
    EXPECT_TRUE(has_call(t.calls(), "Vekf_mainloop"));
  }
  {
    Traced t;  // no winpty anywhere on the search path
    // With nothing to find, start_child takes the notFound route, whose kWinptyAbsent is not 0
    // either, so the outcome is the same as for a failing probe.
    t.set(L"PATH", L"C:\\windows\\system32;C:\\windows");
    RunResult r = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekterm.exe"), {},
                                          t.options, {}, "quit 6\n");
    EXPECT_EQ(r.status, 6u) << r.err;
    EXPECT_TRUE(has_call(t.calls(), "Vekf_mainloop"));
  }
}

// A winpty.exe in the work folder, as a downloaded folder may hold one, is
// never the one that runs: the probe and the restart look on PATH only.
TEST(VektermRestart, AWinptyInTheWorkFolderIsNeverRun) {
  std::wstring vekterm = installed_program(Home::Plain, L"Vekterm.exe");
  {
    Traced t;
    std::wstring planted = t.dir + L"\\planted.txt";
    copy_file(recorder_exe(), t.dir + L"\\winpty.exe");
    // If the planted program did run, it would leave its record in this file, so an empty list
    // shows that it was not started.
    t.set(L"VEK_RECORD", planted);
    t.set(L"PATH", L"C:\\windows\\system32;C:\\windows");
    RunResult r = run_with_terminal_pipes(vekterm, {}, t.options, {}, "quit 6\n");
    EXPECT_EQ(r.status, 6u) << r.err;
    EXPECT_TRUE(read_records(planted).empty());
    EXPECT_TRUE(has_call(t.calls(), "Vekf_mainloop"));
  }
  {
    Traced t;
    // Now there are two candidates, one on PATH and one in the work folder.
    RecordingWinpty winpty(t);
    copy_file(recorder_exe(), t.dir + L"\\winpty.exe");
    RunResult r = run_with_terminal_pipes(vekterm, {}, t.options, {}, "quit 0\n");
    EXPECT_EQ(r.status, 0u) << r.err;
    auto records = winpty.records();
    ASSERT_EQ(records.size(), 2u);
    // The tests above see argv[0] as plain "winpty.exe", which would not tell the two copies
    // apart; the path of the module that ran does.
    for (const auto &rec : records)
      EXPECT_EQ(widen(rec.module), winpty.dir + L"\\winpty.exe");
  }
}

// The trace shows the probe's and the restart's lines as winpty receives
// them; dry, neither starts and the engine is not started either.
TEST(VektermRestart, TraceAndDryRun) {
  std::wstring vekterm = installed_program(Home::Plain, L"Vekterm.exe");
  Traced t;
  RecordingWinpty winpty(t);
  t.set(L"VEK_FE_DEBUG", L"1");
  RunResult r = run_with_terminal_pipes(vekterm, {"--vanilla", "a b"}, t.options, {});
  EXPECT_EQ(r.status, 0u) << r.err;
  auto records = winpty.records();
  ASSERT_EQ(records.size(), 2u);
  // The trace has to match, character for character and in order, the command lines that the
  // recorder received for the probe and the restart.
  EXPECT_EQ(traced_lines(r.err), (Names{records[0].cmdline, records[1].cmdline})) << r.err;

  Traced d;
  RecordingWinpty dryWinpty(d);
  // In a dry run the probe must count as answered although nothing starts; otherwise the line of
  // the restart would never be rendered and the comparison of the two traces below would fail.
  d.set(L"VEK_FE_DRYRUN", L"1");
  RunResult dry = run_with_terminal_pipes(vekterm, {"--vanilla", "a b"}, d.options, {});
  EXPECT_EQ(dry.status, 0u);
  EXPECT_TRUE(dryWinpty.records().empty());
  EXPECT_EQ(traced_lines(dry.err), traced_lines(r.err));
  // AppMain returned with the dry restart's status instead of falling through to the engine.
  EXPECT_FALSE(has_call(d.calls(), "getDLLVersion"));
}

TEST(VektermRestart, OnlyWhenBothStreamsAreTerminalPipes) {
  // The pairs stand for input and output. With {true, false} the check fails at standard output,
  // with {false, true} already at standard input; in both cases winpty is not even probed.
  for (TerminalPipes pipes : {TerminalPipes{true, false}, TerminalPipes{false, true}}) {
    Traced t;
    RecordingWinpty winpty(t);
    RunResult r = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekterm.exe"),
                                          {"--vanilla"}, t.options, pipes, "quit 0\n");
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_TRUE(winpty.records().empty());
    EXPECT_TRUE(has_call(t.calls(), "Vekf_mainloop"));
  }
}

TEST(VektermHandOff, VekStartsTheRealVektermAndReturnsItsStatus) {
  for (Home home : {Home::Plain, Home::Blank, Home::NonAscii}) {
    Traced t;
    // The text outside ASCII is passed as UTF-8 bytes and has to come back as the same bytes, both
    // in the engine's arguments and in the output, after going through a second process start.
    RunResult r = run(installed_program(home, L"Vek.exe"),
                      {"--vanilla", "-e", "show \xc3\xbc", "-e", "quit 7"}, t.options);
    EXPECT_EQ(r.status, 7u) << r.err;
    EXPECT_EQ(r.out, "> show \xc3\xbc\n\xc3\xbc\n> quit 7\n");
    const auto calls = t.calls();
    const TraceCall *options = find_call(calls, "cmdlineoptions");
    ASSERT_NE(options, nullptr);
    auto args = options->all("arg");
    // The program's own name plus the five arguments, so "show \xc3\xbc" is at index 3.
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[1], "--vanilla");
    EXPECT_EQ(args[3], "show \xc3\xbc");
  }
}

// An engine library that does not match the front-ends: Windows stops the
// process at load time (STATUS_ENTRYPOINT_NOT_FOUND, after a box naming the
// entry point). Wine != Windows: it starts the program and ends it with its
// stub exception when the missing function is called. Either way the engine
// never runs, nothing is printed, and the status comes back unchanged through
// the dispatcher and the architecture dispatcher.
TEST(VektermEngine, EngineLackingAnExportNeverRuns) {
  Traced t;
  std::wstring tree = t.dir + L"\\tree";
  // The engine library is replaced below, so this test works on a tree of its own and leaves the
  // one shared with other tests alone.
  copy_tree(tree_home(Home::Plain), tree);
  copy_file(test_bin() + L"\\lacking\\Vek.dll", tree + L"\\bin\\x64\\Vek.dll");
  constexpr unsigned long kEntryPointNotFound = 0xC0000139;
  constexpr unsigned long kWineStub = 0x80000100;

  RunResult direct = run(tree + L"\\bin\\x64\\Vekterm.exe", {"-e", "show hi"}, t.options);
  // Either status is accepted here; the launchers below are then compared with the one actually
  // seen, so the test holds on both systems.
  EXPECT_TRUE(direct.status == kEntryPointNotFound || direct.status == kWineStub)
      << std::hex << direct.status;
  EXPECT_EQ(direct.out, "");
  EXPECT_FALSE(has_call(t.calls(), "cmdlineoptions"));
  EXPECT_FALSE(has_call(t.calls(), "Vekf_mainloop"));

  // The first launcher starts Vekterm itself, the second goes through the first, so the status has
  // to survive one and then two more processes. All three runs share one trace, so a loop entered
  // in any of them would be found.
  for (const wchar_t *launcher : {L"\\bin\\x64\\Vek.exe", L"\\bin\\Vek.exe"}) {
    RunResult r = run(tree + launcher, {"-e", "show hi"}, t.options);
    EXPECT_EQ(r.status, direct.status) << narrow(launcher);
    EXPECT_EQ(r.out, "") << narrow(launcher);
    EXPECT_FALSE(has_call(t.calls(), "Vekf_mainloop")) << narrow(launcher);
  }
}

// The stand-in engine greets a person at a terminal once, and nobody else:
// input piped in by a program gets the bare prompt, as before.
TEST(VektermEngine, BannerOnlyForSomeoneAtATerminal) {
  const std::string banner =
      "This is the stand-in engine of this repository. Type help for its statements.\n";
  Traced t;
  RecordingWinpty failing(t, L"1");  // no restart: the run stays at the terminal's pipes
  std::wstring vekterm = installed_program(Home::Plain, L"Vekterm.exe");
  RunResult terminal = run_with_terminal_pipes(vekterm, {}, t.options, {}, "show here\nquit 4\n");
  EXPECT_EQ(terminal.status, 4u) << terminal.err;
  EXPECT_EQ(terminal.out, banner + "> here\n> ");

  // Copies the same options but feeds the statements through ordinary input. --interactive turns
  // the prompt on, so the kind of input is what has to keep the banner away.
  RunOptions piped = t.options;
  piped.input = "help\nquit 0\n";
  RunResult forced = run(vekterm, {"--interactive"}, piped);
  EXPECT_EQ(forced.status, 0u) << forced.err;
  EXPECT_EQ(forced.out.find(banner), std::string::npos) << forced.out;
  // The output begins with the prompt and, as piped input is not echoed, the reply to "help"
  // follows it directly.
  EXPECT_TRUE(forced.out.starts_with("> Statements of the stand-in engine:\n  show TEXT "))
      << forced.out;
}

}  // namespace
