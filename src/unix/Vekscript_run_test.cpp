// Vekscript in installed trees: the vector that reaches the engine (read from
// the stand-in's trace), its texts, failures and default packages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend_testing.h"
#include "process.h"
#include "record.h"
#include "script_usage.h"
#include "text.h"
#include "trees.h"

namespace {

using Names = std::vector<std::string>;

/// A traced run of Vekscript with none of the package settings inherited.
struct ScriptRun : Traced {
  // Clears the four variables first, so that the settings of whoever runs the tests cannot change
  // a result. A test that needs one sets it afterwards.
  ScriptRun() {
    for (const wchar_t *name : {L"VEKHOME", L"VEK_SCRIPT_DEFAULT_PACKAGES", L"VEK_SCRIPT_LEGACY",
                                L"VEK_DEFAULT_PACKAGES"})
      set(name, std::nullopt);
    // The script's one command prints the arguments it was given, one to a line.
    write_file(dir + L"\\s.Vek", "args\n");
  }
  /// The vector that cmdlineoptions received; empty when the engine never ran.
  Names engineVector() const {
    // The list stays in a local variable because c is used after the lookup and has to refer to a
    // living list.
    const auto traced = calls();
    const TraceCall *c = find_call(traced, "cmdlineoptions");
    return c ? c->all("arg") : Names{};
  }
};

const std::string kUsage = kVekscriptUsage;

TEST(VekscriptTexts, UsageAndVersion) {
  ScriptRun t;
  std::wstring vekscript = installed_program(Home::Plain, L"Vekscript.exe");
  RunResult none = run(vekscript, {}, t.options);
  EXPECT_EQ(none.status, 1u);
  EXPECT_EQ(none.out, kUsage);
  RunResult help = run(vekscript, {"--help"}, t.options);
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.out, kUsage);
  RunResult version = run(vekscript, {"--version"}, t.options);
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.out,
            "Vekscript (Vek) version 4.6.0 Under development (unstable) (2026-02-14 r89420)\n");
  EXPECT_EQ(version.err, "");
  // No trace file means that the engine was never entered: these texts are printed before AppMain
  // is called.
  EXPECT_FALSE(file_exists(t.trace));
}

// Options before the script name go to the engine, and what follows the name goes behind --args
// even if it looks like an option. With -e there is no file name, so the first plain word, "a",
// already starts the script's arguments. --version is answered by Vekscript when alone but passed
// on when a script follows, and a first argument such as "--vanilla --no-environ" is split in two.
TEST(VekscriptVector, WhatTheEngineReceives) {
  struct Case {
    Names args;
    Names vector;  // after the path of Vekterm.exe
  };
  const Case cases[] = {
      {{"s.Vek"}, {"--no-echo", "--no-restore", "--file=s.Vek"}},
      {{"--version", "s.Vek"}, {"--no-echo", "--no-restore", "--version", "--file=s.Vek"}},
      {{"-e", "args", "-e", "show y", "a", "b"},
       {"--no-echo", "--no-restore", "-e", "args", "-e", "show y", "--args", "a", "b"}},
      {{"s.Vek", "-e", "x"}, {"--no-echo", "--no-restore", "--file=s.Vek", "--args", "-e", "x"}},
      {{"--vanilla", "s.Vek", "--verbose"},
       {"--no-echo", "--no-restore", "--vanilla", "--file=s.Vek", "--args", "--verbose"}},
      {{"--vanilla --no-environ", "s.Vek", "J\xc3\xbcrgen", "\xe6\x97\xa5 \"q\""},
       {"--no-echo", "--no-restore", "--vanilla", "--no-environ", "--file=s.Vek", "--args",
        "J\xc3\xbcrgen", "\xe6\x97\xa5 \"q\""}},
      {{"--default-packages", "s.Vek"},
       {"--no-echo", "--no-restore", "--default-packages", "--file=s.Vek"}},
  };
  // The second home repeats every case with a program path outside ASCII, which must reach argv[0]
  // unchanged as UTF-8.
  for (Home home : {Home::Plain, Home::NonAscii}) {
    for (const auto &c : cases) {
      ScriptRun t;
      RunResult r = run(installed_program(home, L"Vekscript.exe"), c.args, t.options);
      EXPECT_EQ(r.status, 0u) << c.args[0] << r.err;
      Names expected = {narrow(installed_program(home, L"Vekterm.exe"))};
      expected.insert(expected.end(), c.vector.begin(), c.vector.end());
      EXPECT_EQ(t.engineVector(), expected) << c.args[0];
    }
  }
}

TEST(VekscriptVector, ScriptArgumentsReachTheScript) {
  ScriptRun t;
  RunResult r = run(installed_program(Home::NonAscii, L"Vekscript.exe"),
                    {"s.Vek", "J\xc3\xbcrgen", "", "a\\\"b\\"}, t.options);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "J\xc3\xbcrgen\n\na\\\"b\\\n");
}

TEST(VekscriptFailures, MessagesAndStatus) {
  // "--version --help" is one argument that gets split into two options; neither then stands
  // alone, so a file name is expected. The last row is one character over the longest accepted
  // name.
  const std::pair<Names, std::string> cases[] = {
      {{"--verbose"}, "file name is missing\n"},
      {{"--version --help"}, "file name is missing\n"},
      {{"-e"}, "-e not followed by an expression\n"},
      {{"-e", "x", "-e"}, "-e not followed by an expression\n"},
      {{std::string(5001, 'n')}, "file name is too long\n"},
  };
  for (const auto &[args, message] : cases) {
    ScriptRun t;
    RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), args, t.options);
    // Only the first 20 characters label a failure, since one of the names is 5,001 characters
    // long.
    EXPECT_EQ(r.status, 1u) << args[0].substr(0, 20);
    EXPECT_EQ(r.err, message) << args[0].substr(0, 20);
    EXPECT_FALSE(file_exists(t.trace)) << "the engine must not start";
  }
  // A name of exactly 5,000 characters is still accepted and reaches the engine whole; the status
  // 2 comes from opening the file, not from Vekscript.
  ScriptRun t;
  RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), {std::string(5000, 'n')},
                    t.options);
  EXPECT_EQ(t.engineVector().back(), "--file=" + std::string(5000, 'n'));
  EXPECT_EQ(r.status, 2u) << "the stand-in cannot open it";
}

// --verbose is consumed by Vekscript and does not appear in the reported vector when it precedes
// the script name.
TEST(VekscriptVerbose, RunningReportAndSettingLine) {
  std::wstring vekscript = installed_program(Home::Plain, L"Vekscript.exe");
  std::string vekterm = narrow(installed_program(Home::Plain, L"Vekterm.exe"));
  {
    ScriptRun t;
    RunResult r = run(vekscript, {"--verbose --vanilla", "s.Vek"}, t.options);
    EXPECT_EQ(r.err,
              "running\n  '" + vekterm + " --no-echo --no-restore --vanilla --file=s.Vek'\n\n");
  }
  {
    // With --verbose first, the package setting is reported as it is made, ahead of the running
    // report.
    ScriptRun t;
    RunResult r = run(vekscript, {"--verbose", "--default-packages=a,b", "s.Vek"}, t.options);
    EXPECT_EQ(r.err, "setting 'VEK_DEFAULT_PACKAGES=a,b'\nrunning\n  '" + vekterm +
                         " --no-echo --no-restore --file=s.Vek'\n\n");
  }
  {
    // With the order reversed, the packages are set before --verbose is seen, so the setting line
    // is missing but the running report still appears.
    ScriptRun t;
    RunResult r = run(vekscript, {"--default-packages=a,b", "--verbose", "s.Vek"}, t.options);
    EXPECT_EQ(r.err, "running\n  '" + vekterm + " --no-echo --no-restore --file=s.Vek'\n\n");
  }
}

/// Both streams in one file (`Vekscript --verbose s.Vek > log 2>&1`): the
/// report of what runs comes before what the script writes.
TEST(VekscriptVerbose, RunningReportBeforeTheScriptsOutputInOneFile) {
  std::string vekterm = narrow(installed_program(Home::Plain, L"Vekterm.exe"));
  ScriptRun t;
  write_file(t.dir + L"\\show.Vek", "show written by the script\n");
  t.options.outputFile = t.dir + L"\\log";
  RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), {"--verbose", "show.Vek"},
                    t.options);
  EXPECT_EQ(r.status, 0u);
  // The script's "show" command writes the last line; the report must already be in the file by
  // then, although it went through the other stream.
  EXPECT_EQ(r.out, "running\n  '" + vekterm +
                       " --no-echo --no-restore --file=show.Vek'\n\nwritten by the script\n");
}

TEST(VekscriptPackages, DefaultPackagesRules) {
  struct Case {
    Names options;
    std::vector<std::pair<std::wstring, std::wstring>> env;
    // What the script prints for VEK_DEFAULT_PACKAGES, with "<unset>" when the variable does not
    // exist.
    std::string value;
  };
  const std::string legacy = "datasets,utils,grDevices,graphics,stats";
  // The legacy switch must be exactly "yes": another case or a trailing blank does not count. In
  // the last row the empty option removes the inherited "z" and also counts as given, so the
  // legacy list is not applied and the variable ends up unset.
  const Case cases[] = {
      {{}, {}, "<unset>"},
      {{"--default-packages=a,b"}, {}, "a,b"},
      {{}, {{L"VEK_SCRIPT_DEFAULT_PACKAGES", L"x,y"}}, "x,y"},
      {{"--default-packages=a"}, {{L"VEK_SCRIPT_DEFAULT_PACKAGES", L"x"}}, "a"},
      {{}, {{L"VEK_SCRIPT_LEGACY", L"yes"}}, legacy},
      {{}, {{L"VEK_SCRIPT_LEGACY", L"Yes"}}, "<unset>"},
      {{}, {{L"VEK_SCRIPT_LEGACY", L"yes "}}, "<unset>"},
      {{}, {{L"VEK_SCRIPT_LEGACY", L"yes"}, {L"VEK_DEFAULT_PACKAGES", L"z"}}, "z"},
      {{}, {{L"VEK_SCRIPT_LEGACY", L"yes"}, {L"VEK_SCRIPT_DEFAULT_PACKAGES", L"x"}}, "x"},
      {{"--default-packages="},
       {{L"VEK_SCRIPT_LEGACY", L"yes"}, {L"VEK_DEFAULT_PACKAGES", L"z"}},
       "<unset>"},
  };
  for (const auto &c : cases) {
    ScriptRun t;
    // Applied after the constructor has cleared the same variables, so only this row's settings
    // are in force.
    for (const auto &[name, value] : c.env)
      t.set(name, value);
    Names args = c.options;
    // The expression runs inside the engine, so it shows the value that the engine sees rather
    // than what Vekscript meant to set.
    args.insert(args.end(), {"-e", "env VEK_DEFAULT_PACKAGES"});
    RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), args, t.options);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.out, c.value + "\n") << (c.options.empty() ? "" : c.options[0]);
  }
}

TEST(VekscriptPath, FromVekhomeOrItsOwnFolder) {
  {
    ScriptRun t;
    // This folder need not exist: the front-end runs inside Vekscript itself, and the path only
    // serves as argv[0].
    t.set(L"VEKHOME", L"C:\\Elsewhere\\Vek");
    run(installed_program(Home::Plain, L"Vekscript.exe"), {"-e", "quit 0"}, t.options);
    ASSERT_FALSE(t.engineVector().empty());
    EXPECT_EQ(t.engineVector()[0], "C:\\Elsewhere\\Vek\\bin/x64\\Vekterm.exe");
  }
  {
    ScriptRun t;
    // An empty VEKHOME must fall back to the program's own folder, here one with a blank in its
    // name.
    t.set(L"VEKHOME", L"");
    run(installed_program(Home::Blank, L"Vekscript.exe"), {"-e", "quit 0"}, t.options);
    ASSERT_FALSE(t.engineVector().empty());
    EXPECT_EQ(t.engineVector()[0], narrow(installed_program(Home::Blank, L"Vekterm.exe")));
  }
  {
    // A folder name far longer than any small buffer: the name buffer grows.
    ScriptRun t;
    // Adds two folder names of 100 and 40 characters to the scratch path.
    std::wstring deep = t.dir + L"\\" + std::wstring(100, L'd') + L"\\" + std::wstring(40, L'e');
    // Vekterm.exe is left out on purpose: its path is reported, but the program is not started.
    for (const wchar_t *file : {L"Vekscript.exe", L"Vek.dll", L"Vekgraphapp.dll"})
      copy_file(installed_program(Home::Plain, file), deep + L"\\" + file);
    RunResult r = run(deep + L"\\Vekscript.exe", {"-e", "quit 3"}, t.options);
    // The 3 passed to quit comes back as the exit status of Vekscript.
    EXPECT_EQ(r.status, 3u) << r.err;
    ASSERT_FALSE(t.engineVector().empty());
    EXPECT_EQ(t.engineVector()[0], narrow(deep) + "\\Vekterm.exe");
  }
}

TEST(VekscriptEngine, CallsInOrderAndNoToolkitStart) {
  ScriptRun t;
  RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), {"-e", "quit 0"}, t.options);
  EXPECT_EQ(r.status, 0u);
  auto calls = read_trace(t.trace);
  EXPECT_EQ(call_names(calls), (Names{"Vek_is_redirection_tty", "getDLLVersion", "cmdlineoptions",
                                      "GA_initapp", "readconsolecfg", "Vekf_mainloop"}));
  // Stops the test before calls[1] is read from a list that is too short.
  ASSERT_EQ(calls.size(), 6u);
  // The second call is getDLLVersion, so character mode is already on when the version is checked.
  EXPECT_EQ(calls[1].get("CharacterMode"), "1");
}

TEST(VekscriptEngine, VersionMismatch) {
  ScriptRun t;
  t.set(L"VEK_STANDIN_VERSION", L"4.7.0");
  RunResult r = run(installed_program(Home::Plain, L"Vekscript.exe"), {"s.Vek"}, t.options);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "Error: VEK.DLL version does not match\n");
  // The trace ends at the version check: no options are handed over and the script does not run.
  EXPECT_EQ(call_names(read_trace(t.trace)), (Names{"Vek_is_redirection_tty", "getDLLVersion"}));
}

TEST(VekscriptRestart, AFileScriptRestartsVektermUnderWinpty) {
  ScriptRun t;
  std::wstring winptyDir = t.dir + L"\\winpty";
  copy_file(recorder_exe(), winptyDir + L"\\winpty.exe");
  const wchar_t *path = _wgetenv(L"PATH");
  // The folder goes to the front of PATH so that the recorder, copied there as winpty.exe, is
  // found before any installed winpty.
  t.set(L"PATH", winptyDir + L";" + (path ? path : L""));
  t.set(L"VEK_RECORD", t.dir + L"\\record.txt");
  t.set(L"VEK_RECORD_STATUS", L"0");
  RunResult r = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekscript.exe"),
                                        {"s.Vek", "a"}, t.options, {});
  EXPECT_EQ(r.status, 0u) << r.err;
  auto records = read_records(t.dir + L"\\record.txt");
  ASSERT_EQ(records.size(), 2u);
  // The restart passes on the whole engine vector, with the full path of Vekterm.exe as the
  // program for winpty to run.
  EXPECT_EQ(records[1].argv,
            (Names{"winpty.exe", narrow(installed_program(Home::Plain, L"Vekterm.exe")),
                   "--no-echo", "--no-restore", "--file=s.Vek", "--args", "a"}));
  // With an expression the run is not interactive: no restart.
  RunResult expr = run_with_terminal_pipes(installed_program(Home::Plain, L"Vekscript.exe"),
                                           {"-e", "quit 0"}, t.options, {});
  EXPECT_EQ(expr.status, 0u);
  // Both runs write to the same record file, so a count that is still two shows that the second
  // run did not start winpty.
  EXPECT_EQ(read_records(t.dir + L"\\record.txt").size(), 2u);
}

}  // namespace
