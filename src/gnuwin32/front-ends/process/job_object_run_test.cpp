// The job that each launcher puts its child in, seen from outside in copies of
// an installed tree: a killed launcher's child goes with it, at any moment of
// its start; inside an outer job the run goes on; what the child starts
// through the shell is not in it.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_test_tree.h"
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
    options.timeoutMs = 2500;
    std::wstring program = tree.program(L"Vek.exe");
    if (c.vekfe) {
      copy_file(recorder_exe(), program);
      program = tree.home + L"\\bin\\Vek.exe";
    }
    RunResult r = run(program, c.args, options);
    EXPECT_TRUE(r.timedOut) << c.what;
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
      "  case \"$( (tr '\\0' ' ' < \"$d/cmdline\") 2>/dev/null)\" in\n"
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
      Started launcher = launch_program(program, c.args, options);
      ASSERT_TRUE(launcher.ok()) << c.what;
      Sleep(ms);
      launcher.kill();
      if (launcher.outputClosedWithin(3000))
        continue;
      std::vector<DWORD> left = descendantsOf(launcher.pid());
      // No process that Windows knows of, yet the pipe is held: what Wine left
      // in a start-up (see below). Once that is ended the pipe must close.
      int orphans = left.empty() ? endWineStartupOrphans(tree.root) : 0;
      if (orphans && launcher.outputClosedWithin(3000)) {
        std::printf("%s, killed after %lu ms: Wine left a start-up holding the output\n", c.what,
                    static_cast<unsigned long>(ms));
        continue;
      }
      // With nothing left that either side lists, a loaded machine can take
      // Wine seconds more to close a killed tree's handles; a child that
      // outlived the launcher would hold the pipe for the 30 s of its wait.
      if (left.empty() && !orphans && launcher.outputClosedWithin(15000)) {
        std::printf("%s, killed after %lu ms: the output closed only after seconds\n", c.what,
                    static_cast<unsigned long>(ms));
        continue;
      }
      if (left.empty())
        ADD_FAILURE() << c.what << ", killed after " << ms
                      << " ms: its output pipe stayed open, though no process of the launcher's"
                         " was left that Windows lists"
                      << (orphans ? " (and ending what Wine left in a start-up did not close it)"
                                  : " and Wine left none in a start-up")
                      << ": seen under heavy load; run the test again first";
      else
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
      std::printf("%s: ended %d Linux process(es) that Wine left in a start-up\n", c.what, orphans);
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
  options.timeoutMs = 1500;
  RunResult r = run(tree.program(L"Vek.exe"), {"CMD", "slow"}, options);
  EXPECT_TRUE(r.timedOut);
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
  ASSERT_TRUE(CreateProcessW(tree.program(L"Vek.exe").c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));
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

}  // namespace
