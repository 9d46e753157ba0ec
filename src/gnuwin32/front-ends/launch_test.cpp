// What the launchers do around each start, seen from outside in copies of an
// installed tree: the job that ends a killed launcher's child, the search that
// a planted file cannot enter, the unknown command word, the trace and the dry
// run, and the command lines they refuse before anything starts.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_tree.h"
#include "frontend_testing.h"
#include "registry.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

/// True when the process has ended, or ends within ms.
bool endsWithin(unsigned long pid, DWORD ms) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process)
    return true;
  bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

void endProcess(unsigned long pid) {
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

/// Waits up to 20 s for n records.
std::vector<Record> waitForRecords(const CommandTree &tree, std::size_t n) {
  for (int i = 0; i < 400; i++, Sleep(50))
    if (tree.records().size() >= n)
      break;
  return tree.records();
}

// Vek is killed (TerminateProcess, as a build tool's time-out does) while its
// child, a recorder that waits, runs: the child goes with it.
TEST(KilledLauncher, TakesItsChildWithIt) {
  struct Case {
    const char *what;
    Args args;
    bool vekfe = false;  ///< the architecture dispatcher is killed, its Vek a recorder
  };
  const Case cases[] = {
      {"hand-off", {"--vanilla"}},
      {"command", {"CMD", "make", "x"}},
      {"batch mode", {"CMD", "BATCH", "s.Vek"}},
      {"architecture dispatcher", {"--vanilla"}, true},
  };
  for (const auto &c : cases) {
    CommandTree tree;
    write_file(tree.root + L"\\s.Vek", "show hi\n");
    RunOptions options = tree.options({{L"VEK_RECORD_WAIT_MS", L"8000"}});
    options.cwd = tree.root;
    options.timeout_ms = 2500;
    std::wstring program = tree.program(L"Vek.exe");
    if (c.vekfe) {
      copy_file(recorder_exe(), program);
      program = tree.home + L"\\bin\\Vek.exe";
    }
    RunResult r = run(program, c.args, options);
    EXPECT_TRUE(r.timed_out) << c.what;
    std::vector<Record> records = tree.records();
    ASSERT_EQ(records.size(), 1u) << c.what << ": the child ran on after Vek was killed";
    EXPECT_TRUE(endsWithin(records[0].pid, 1000)) << c.what;
    endProcess(records[0].pid);
  }
}

/// The processes that pid started, and theirs, as the system lists them now.
std::vector<DWORD> descendantsOf(DWORD pid) {
  std::vector<std::pair<DWORD, DWORD>> all;  // process, parent
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (bool more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    all.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
  CloseHandle(snapshot);
  std::vector<DWORD> found{pid};
  for (std::size_t i = 0; i < found.size(); i++)
    for (const auto &[process, parent] : all)
      if (parent == found[i] && process != pid)
        found.push_back(process);
  found.erase(found.begin());
  return found;
}

/// Ends, from the Linux side, what Wine leaves of a child whose parent was
/// killed inside CreateProcess (tests/NOTES.md): a Linux process stuck in
/// Wine's start-up, unknown to Windows and to the job, holding the Linux
/// descriptors it inherited (ctest's log and pipe: ctest would wait for it
/// until its time-out). Windows creates a process in one step and has no such
/// state. Every process whose command line names a path below folder is one
/// of the test's own, and none should be running by now. Returns how many.
int endWineStartupOrphans(const std::wstring &folder) {
  std::optional<int> ended = run_unix_script(
      "P=" + shell_quoted(narrow(folder)) +
      "\nn=0\nfor d in /proc/[0-9]*; do\n"
      "  case \"$(tr '\\0' ' ' < \"$d/cmdline\" 2>/dev/null)\" in\n"
      "    *\"$P\"*) kill -9 \"${d#/proc/}\" 2>/dev/null && n=$((n+1)) ;;\n"
      "  esac\ndone\nexit $n");
  return ended.value_or(0);
}

// Killed at any moment of its start - while it makes its child, puts it into
// the job or lets it run - a launcher leaves no process behind: nothing holds
// its caller's pipe (a build tool reading it would wait for ever) or batch
// mode's output file. A child that outlived it would hold both for the 30 s
// of its wait, or for ever when it was left suspended.
TEST(KilledLauncher, AtAnyMomentOfItsStartLeavesNoProcess) {
  struct Case {
    const char *what;
    Args args;
    bool vekfe = false;  ///< the architecture dispatcher is killed, its Vek the real one
  };
  const Case cases[] = {
      {"hand-off", {"--vanilla"}},
      {"architecture dispatcher chain", {"--vanilla"}, true},
      {"batch mode", {"CMD", "BATCH", "s.Vek"}},
  };
  for (const auto &c : cases) {
    CommandTree tree;
    write_file(tree.root + L"\\s.Vek", "show hi\n");
    RunOptions options = tree.options({{L"VEK_RECORD_WAIT_MS", L"30000"}});
    options.cwd = tree.root;
    std::wstring program = c.vekfe ? tree.home + L"\\bin\\Vek.exe" : tree.program(L"Vek.exe");
    for (DWORD ms = 0; ms <= 145; ms += 5) {
      Started launcher = start_program(program, c.args, options);
      ASSERT_TRUE(launcher.ok()) << c.what;
      Sleep(ms);
      launcher.kill();
      if (launcher.outputClosedWithin(3000))
        continue;
      std::vector<DWORD> left = descendantsOf(launcher.pid());
      ADD_FAILURE() << c.what << ", killed after " << ms << " ms: " << left.size()
                    << " process(es) left holding its output";
      for (DWORD pid : left)
        endProcess(pid);
    }
    HANDLE output = CreateFileW((tree.root + L"\\s.Vekout").c_str(), GENERIC_WRITE, 0, nullptr,
                                OPEN_ALWAYS, 0, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE) << c.what << ": the output file is still in use";
    CloseHandle(output);
    if (int orphans = endWineStartupOrphans(tree.root))
      std::printf("%s: ended %d Linux process(es) that Wine left in a start-up\n", c.what,
                  orphans);
  }
}

// The interpreter that runs a batch file is in the job too: killed with the
// launcher, it runs no further line. (The program that it started is not in
// the job, and runs to its end.)
TEST(KilledLauncher, TakesTheInterpreterOfABatchFileWithIt) {
  CommandTree tree;
  std::string make = "@\"" + narrow(tree.tools) + "\\make.exe\" ";
  write_file(tree.tools + L"\\slow.bat", make + "first\r\n" + make + "second\r\n");
  RunOptions options = tree.options({{L"VEK_RECORD_WAIT_MS", L"3000"}});
  options.timeout_ms = 1500;
  RunResult r = run(tree.program(L"Vek.exe"), {"CMD", "slow"}, options);
  EXPECT_TRUE(r.timed_out);
  Sleep(1000);  // time for the interpreter, if it ran on, to start the second line
  std::vector<Record> records = tree.records();
  ASSERT_FALSE(records.empty());
  for (const auto &record : records)
    EXPECT_EQ(record.argv.back(), "first") << "the interpreter ran on after Vek was killed";
}

// Started inside a job of someone else's (a CI runner's), Vek still starts
// its child, in a job of its own where the system allows one inside another,
// else without, and passes its status on.
TEST(KilledLauncher, InsideAnOuterJobTheRunGoesOn) {
  CommandTree tree;
  HANDLE outer = CreateJobObjectW(nullptr, nullptr);
  ASSERT_TRUE(outer);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(outer, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  // The child takes this process's environment, changed for the run and put
  // back after it.
  RunOptions options = tree.options({{L"VEK_RECORD_STATUS", L"300"}});
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  for (const auto &[name, value] : options.env) {
    const wchar_t *old = _wgetenv(name.c_str());
    saved.push_back({name, old ? std::optional<std::wstring>(old) : std::nullopt});
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  std::wstring line = L"\"" + tree.program(L"Vek.exe") + L"\" CMD make x";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(tree.program(L"Vek.exe").c_str(), line.data(), nullptr, nullptr,
                             FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));
  EXPECT_TRUE(AssignProcessToJobObject(outer, process.hProcess));
  ResumeThread(process.hThread);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  EXPECT_EQ(status, 300u);
  EXPECT_EQ(tree.only().argv.back(), "x");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(outer);
  for (const auto &[name, value] : saved)
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

// Only the direct child belongs to the job: what open starts through the
// shell outlives Vek, which ends as soon as open has ended.
TEST(KilledLauncher, WhatOpenStartsOutlivesVek) {
  CommandTree tree;
  copy_file(tree_home(Home::Plain) + L"\\bin\\x64\\open.exe", tree.program(L"open.exe"));
  reg_set_string(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.vekjobtest", L"", L"VekTest.vekjobtest");
  reg_set_string(HKEY_LOCAL_MACHINE, L"Software\\Classes\\VekTest.vekjobtest\\shell\\open\\command",
                 L"", L"\"" + recorder_exe() + L"\" \"%1\"");
  std::wstring file = tree.root + L"\\doc.vekjobtest";
  write_file(file, "x");
  RunResult r = tree.vek({"CMD", "open", narrow(file)}, {{L"VEK_RECORD_WAIT_MS", L"1500"}});
  EXPECT_EQ(r.status, 0u) << r.err;
  std::vector<Record> records = waitForRecords(tree, 2);
  ASSERT_EQ(records.size(), 2u) << "the handler was ended with Vek";
  EXPECT_EQ(records[1].argv.back(), narrow(file));
}

// Recorders planted in the work folder, as a downloaded folder might hold them.
TEST(PlantedPrograms, SystemNamedToolsComeFromPathOnly) {
  CommandTree tree;
  std::wstring work = tree.root + L"\\work";
  for (const wchar_t *name : {L"sh.exe", L"perl.exe", L"texify.exe", L"make.exe"})
    copy_file(recorder_exe(), work + L"\\" + name);
  struct Case {
    Args args;
    const wchar_t *tool;
  };
  const Case cases[] = {
      {{"CMD", "config"}, L"sh.exe"},
      {{"CMD", "tool.sh"}, L"sh.exe"},
      {{"CMD", "x.pl"}, L"perl.exe"},
      {{"CMD", "texify", "doc.tex"}, L"texify.exe"},
  };
  for (bool noCurrentDirectory : {false, true}) {
    EnvChanges env;
    if (noCurrentDirectory)
      env.push_back({L"NoDefaultCurrentDirectoryInExePath", L"1"});
    RunOptions options = tree.options(env);
    options.cwd = work;
    for (const auto &c : cases) {
      remove_tree(tree.record);
      RunResult r = run(tree.program(L"Vek.exe"), c.args, options);
      EXPECT_EQ(r.status, 0u) << c.args[1] << r.err;
      EXPECT_EQ(tree.only().module, narrow(tree.tools + L"\\" + c.tool)) << c.args[1];
    }
    // A word the user names keeps the interpreter's order, current folder first,
    // unless the system says it does not belong in the search.
    remove_tree(tree.record);
    RunResult make = run(tree.program(L"Vek.exe"), {"CMD", "make", "x"}, options);
    EXPECT_EQ(make.status, 0u) << make.err;
    EXPECT_EQ(tree.only().module,
              narrow((noCurrentDirectory ? tree.tools : work) + L"\\make.exe"));
  }
}

TEST(PlantedPrograms, AWordFoundOnlyInTheCurrentFolderIsNotRunWhenItDoesNotBelong) {
  CommandTree tree;
  std::wstring work = tree.root + L"\\work";
  copy_file(recorder_exe(), work + L"\\planted.exe");
  RunOptions options = tree.options({{L"NoDefaultCurrentDirectoryInExePath", L"1"}});
  options.cwd = work;
  RunResult r = run(tree.program(L"Vek.exe"), {"CMD", "planted"}, options);
  EXPECT_EQ(r.status, 9009u);
  EXPECT_EQ(r.err,
            "Vek CMD: 'planted' is neither a command nor a program found on PATH (the current "
            "folder is left out)\n"
            "Run 'Vek CMD --help' for the list of commands.\n");
  EXPECT_TRUE(tree.records().empty());
}

// The command interpreter is the system's own, never one looked for by name:
// a cmd.exe planted in the current folder is not run for a built-in or a batch
// file, whether COMSPEC is unset or names it without a folder, nor when the
// system leaves the current folder out of searches.
TEST(PlantedPrograms, TheCommandInterpreterIsTheSystemsOwn) {
  CommandTree tree;
  std::wstring work = tree.root + L"\\work";
  copy_file(recorder_exe(), work + L"\\cmd.exe");
  const EnvChanges environments[] = {
      {{L"COMSPEC", std::nullopt}},
      {{L"COMSPEC", L"cmd.exe"}},
      {{L"COMSPEC", std::nullopt}, {L"NoDefaultCurrentDirectoryInExePath", L"1"}},
  };
  for (const auto &env : environments) {
    RunOptions options = tree.options(env);
    options.cwd = work;
    remove_tree(tree.record);
    RunResult ver = run(tree.program(L"Vek.exe"), {"CMD", "ver"}, options);
    EXPECT_EQ(ver.status, 0u) << ver.err;
    EXPECT_TRUE(tree.records().empty()) << "the planted cmd.exe ran for a built-in";
    RunResult tool = run(tree.program(L"Vek.exe"), {"CMD", "tool", "x"}, options);
    EXPECT_EQ(tool.status, 0u) << tool.err;
    EXPECT_EQ(tree.only().module, narrow(tree.tools + L"\\make.exe")) << "the batch file ran";
  }
  // A COMSPEC that names an existing file by its full path is the interpreter;
  // it gets what the C runtime's system() gave it: "/c" and the line unchanged.
  std::wstring comspec = tree.root + L"\\shell\\myshell.exe";
  copy_file(recorder_exe(), comspec);
  remove_tree(tree.record);
  RunResult mine = tree.vek({"CMD", "tool", "x"}, {{L"COMSPEC", comspec}});
  EXPECT_EQ(mine.status, 0u) << mine.err;
  Record record = tree.only();
  EXPECT_EQ(record.module, narrow(comspec));
  EXPECT_EQ(record.cmdline,
            "\"" + narrow(comspec) + "\" /c \"\"" + narrow(tree.tools) + "\\tool.bat\" \"x\"\"");
}

/// Makes the folders of a path longer than the plain file functions take.
void makeLongDirs(const std::wstring &path) {
  for (std::size_t end = path.find(L'\\', 3); end != std::wstring::npos;
       end = path.find(L'\\', end + 1))
    CreateDirectoryW((L"\\\\?\\" + path.substr(0, end)).c_str(), nullptr);
  CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
}

// A program that cannot be started is reported with the system's reason and
// error number, the reason's inserts filled; one whose path is longer than
// the system starts programs from is said to be too long, not missing.
TEST(StartFailures, NameTheReasonAndTheNumber) {
  CommandTree tree;
  std::wstring bad = tree.root + L"\\bad.exe";
  write_file(bad, "not a program");
  RunResult r = tree.vek({"CMD", narrow(bad), "x"});
  EXPECT_EQ(r.status, 9009u);
  EXPECT_TRUE(r.err.starts_with("unable to run \"" + narrow(bad) + "\": ")) << r.err;
  EXPECT_TRUE(r.err.ends_with(" (error 193)\n")) << r.err;
  EXPECT_EQ(r.err.find('%'), std::string::npos) << r.err;

  std::wstring deep = tree.root;
  while (deep.size() < 300)
    deep += L"\\" + std::wstring(40, L'd');
  makeLongDirs(deep);
  std::wstring distant = deep + L"\\prog.exe";
  ASSERT_TRUE(CopyFileW(recorder_exe().c_str(), (L"\\\\?\\" + distant).c_str(), FALSE));
  RunResult tooLong = tree.vek({"CMD", narrow(distant), "x"});
  EXPECT_EQ(tooLong.status, 9009u);
  EXPECT_EQ(tooLong.err, "unable to run \"" + narrow(distant) + "\": its path is " +
                             std::to_string(distant.size()) +
                             " characters long, and the system starts programs only from paths "
                             "of at most 259\n");
  EXPECT_TRUE(tree.records().empty());
  remove_tree(L"\\\\?\\" + tree.root + L"\\" + std::wstring(40, L'd'));
}

TEST(UnknownWord, SaidByTheDispatcherNotTheInterpreter) {
  CommandTree tree;
  RunResult nothing = tree.vek({"CMD", "nosuchword", "x"});
  EXPECT_EQ(nothing.status, 9009u);
  EXPECT_EQ(nothing.err,
            "Vek CMD: 'nosuchword' is neither a command nor a program found in the current "
            "folder or on PATH\n"
            "Run 'Vek CMD --help' for the list of commands.\n");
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
  const Tool tools[] = {
      {{"CMD", "config", "--help"}, "sh", L"sh.exe", "sh is a POSIX shell, such as the one of MSYS2"},
      {{"CMD", "texify", "doc.tex"}, "texify.exe", L"texify.exe",
       "texify is the LaTeX driver of a TeX distribution"},
      {{"CMD", "x.pl"}, "perl", L"perl.exe", "perl is a Perl"},
  };
  for (const auto &t : tools) {
    copy_file(recorder_exe(), tree.root + L"\\" + t.file);
    RunOptions options = tree.options({{L"PATH", L"C:\\windows\\system32;."}});
    options.cwd = tree.root;
    RunResult tool = run(tree.program(L"Vek.exe"), t.args, options);
    EXPECT_EQ(tool.status, 9009u) << t.program;
    EXPECT_TRUE(tool.err.starts_with("unable to run \"" + std::string(t.program) +
                                     "\": not found in the absolute folders of PATH (tools are "
                                     "never taken from the current folder"))
        << tool.err;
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
  const Case cases[] = {
      {{"CMD", "INSTAL", "p"}, "Did you mean 'INSTALL'?\n"},
      {{"CMD", "isntall", "p"}, "Did you mean 'INSTALL'?\n"},
      {{"CMD", "chek"}, "Did you mean 'check'?\n"},
      {{"CMD", "bacth", "s.Vek"}, "Did you mean 'BATCH'?\n"},
      {{"CMD", "Vekd2pxx", "a.Vekd"}, "Did you mean one of 'Vekd2txt', 'Vekd2pdf'?\n"},
      {{"CMD", "VEKPROF", "p"}, "The command 'Vekprof' differs from it only in case.\n"},
      {{"CMD", "maek"}, ""},
  };
  for (const auto &c : cases) {
    RunResult r = tree.vek(c.args);
    EXPECT_EQ(r.status, 9009u) << c.args[1];
    EXPECT_EQ(r.err, "Vek CMD: '" + c.args[1] +
                         "' is neither a command nor a program found in the current folder or "
                         "on PATH\n" +
                         c.suggestion + "Run 'Vek CMD --help' for the list of commands.\n")
        << c.args[1];
  }
  EXPECT_TRUE(tree.records().empty());
}

struct Route {
  const char *what;
  Args args;
  bool vekfe = false;  ///< started as the architecture dispatcher at the top of bin
};

const Route kRoutes[] = {
    {"hand-off", {"--vanilla", "my file.txt", "a\"b & echo x"}},
    {"hand-off without arguments", {}},
    {"nextArg template", {"CMD", "INSTALL", "p", "q r"}},
    {"blank template", {"CMD", "REMOVE", "p"}},
    {"template without arguments", {"CMD", "check"}},
    {"opener", {"CMD", "open", "f.txt"}},
    {"tool on PATH", {"CMD", "texify", "doc.tex"}},
    {"script tool", {"CMD", "config"}},
    {"command word", {"CMD", "make", "-j4"}},
    {"batch mode", {"CMD", "BATCH", "--vanilla", "s.Vek"}},
    {"architecture dispatcher", {"--vanilla", "x y"}, true},
};

// The line the trace shows is the line the child receives; dry, nothing starts.
TEST(Trace, ShowsTheLineThatRunsAndTheDryRunStartsNothing) {
  for (const auto &route : kRoutes) {
    CommandTree tree;
    write_file(tree.root + L"\\s.Vek", "show hi\n");
    std::wstring program = tree.program(L"Vek.exe");
    if (route.vekfe) {
      copy_file(recorder_exe(), tree.program(L"Vek.exe"));
      program = tree.home + L"\\bin\\Vek.exe";
    }
    RunOptions debug = tree.options({{L"VEK_FE_DEBUG", L"1"}});
    debug.cwd = tree.root;
    RunResult traced = run(program, route.args, debug);
    EXPECT_EQ(traced.status, 0u) << route.what << traced.err;
    std::vector<std::string> lines = traced_lines(traced.err);
    ASSERT_EQ(lines.size(), 1u) << route.what << traced.err;
    EXPECT_EQ(lines[0], tree.only().cmdline) << route.what;
    EXPECT_NE(traced.err.find(": home " + tree.h + ": "), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find(": start directly, in a job"), std::string::npos) << traced.err;

    remove_tree(tree.record);
    remove_tree(tree.root + L"\\s.Vekout");
    RunOptions dry = tree.options({{L"VEK_FE_DRYRUN", L"1"}});
    dry.cwd = tree.root;
    RunResult dryRun = run(program, route.args, dry);
    EXPECT_EQ(dryRun.status, 0u) << route.what;
    EXPECT_EQ(traced_lines(dryRun.err), lines) << route.what;
    EXPECT_NE(dryRun.err.find("nothing started"), std::string::npos) << dryRun.err;
    EXPECT_TRUE(tree.records().empty()) << route.what;
    EXPECT_FALSE(file_exists(tree.root + L"\\s.Vekout")) << route.what;

    // Unset, not a word of it.
    RunOptions plain = tree.options();
    plain.cwd = tree.root;
    RunResult quiet = run(program, route.args, plain);
    EXPECT_EQ(quiet.err, "") << route.what;
  }
}

// A job that sets a switch to 0 (or false, no, off, empty) to turn it off
// gets the run, and not a word of trace.
TEST(Trace, ValuesThatMeanOff) {
  CommandTree tree;
  for (const wchar_t *variable : {L"VEK_FE_DRYRUN", L"VEK_FE_DEBUG"})
    for (const wchar_t *value : {L"0", L"false", L"No", L"OFF", L"", L"0 "}) {
      remove_tree(tree.record);
      RunResult r = tree.vek({"CMD", "make", "x"}, {{variable, value}});
      EXPECT_EQ(r.status, 0u) << narrow(variable) << "=" << narrow(value);
      EXPECT_EQ(r.err, "") << narrow(variable) << "=" << narrow(value);
      EXPECT_EQ(tree.records().size(), 1u) << narrow(variable) << "=" << narrow(value);
    }
  remove_tree(tree.record);
  RunResult dry = tree.vek({"CMD", "make", "x"}, {{L"VEK_FE_DRYRUN", L"yes"}});
  EXPECT_NE(dry.err.find("nothing started"), std::string::npos) << dry.err;
  EXPECT_TRUE(tree.records().empty());
}

TEST(Trace, NamesTheInterpreterForWhatOnlyItCanRun) {
  CommandTree tree;
  RunResult r = tree.vek({"CMD", "tool", "x"}, {{L"VEK_FE_DRYRUN", L"1"}});
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.err.find(": program " + narrow(tree.tools) + "\\tool.bat (found on PATH, run by "
                                                             "the command interpreter)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": line \"\"" + narrow(tree.tools) + "\\tool.bat\" \"x\"\"\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": start through the command interpreter"), std::string::npos) << r.err;
}

RunResult batch(const CommandTree &tree, const Args &args) {
  Args all{"CMD", "BATCH"};
  all.insert(all.end(), args.begin(), args.end());
  RunOptions options = tree.options();
  options.cwd = tree.root;
  return run(tree.program(L"Vek.exe"), all, options);
}

// However the two names are spelled, one file is refused before anything is
// opened for writing.
TEST(BatchRefusals, OutputThatIsTheInput) {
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
  RunResult dotted = batch(tree, {".\\S.VEK", "s.Vek"});
  EXPECT_EQ(dotted.status, 2u);
  EXPECT_EQ(read_file(tree.root + L"\\s.Vek"), script);
  EXPECT_TRUE(tree.records().empty());
}

TEST(BatchRefusals, InputNameWithADoubleQuote) {
  CommandTree tree;
  RunResult r = batch(tree, {"s.Vek\" --vanilla \"x"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "the input file name holds a double quote, which no file name can\n");
  EXPECT_TRUE(tree.records().empty());
}

// What UTF-8 cannot carry is refused before anything starts; a valid pair passes.
TEST(LoneSurrogate, RefusedByEachLauncher) {
  CommandTree tree;
  const std::wstring lone(1, wchar_t(0xD83D));
  struct Case {
    std::wstring program;
    std::wstring tail;
    int position;
  };
  const Case cases[] = {
      {tree.program(L"Vek.exe"), L" a \"x" + lone + L"y\"", 2},
      {tree.program(L"Vek.exe"), L" CMD make " + lone, 3},
      {tree.program(L"Vekcmd.exe"), L" make " + lone, 2},
      {tree.home + L"\\bin\\Vek.exe", L" " + lone, 1},
      {tree.program(L"Vekscript.exe"), L" -e " + lone, 2},
  };
  for (const auto &c : cases) {
    RunResult r = run_line(L"\"" + c.program + L"\"" + c.tail, tree.options(), c.program);
    EXPECT_EQ(r.status, 1u) << narrow(c.program);
    EXPECT_EQ(r.err, "argument " + std::to_string(c.position) +
                         " holds a lone UTF-16 surrogate, which cannot be passed on unchanged: "
                         "nothing was started\n");
  }
  EXPECT_TRUE(tree.records().empty());
  const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
  RunResult ok = run_line(L"\"" + tree.program(L"Vek.exe") + L"\" \"" + pair + L"\"", tree.options(),
                          tree.program(L"Vek.exe"));
  EXPECT_EQ(ok.status, 0u) << ok.err;
  EXPECT_EQ(tree.only().argv.back(), "\xF0\x9F\x98\x80");
}

}  // namespace
