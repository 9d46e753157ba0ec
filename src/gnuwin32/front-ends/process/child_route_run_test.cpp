// The start as the launchers make it, in copies of an installed tree: the
// command interpreter is the system's own, and a program that cannot be
// started is reported with the reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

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
  make_long_dirs(deep);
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

}  // namespace
