// The search order as the launchers follow it, in copies of an installed tree:
// programs planted in the work folder cannot take a tool's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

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
    EXPECT_EQ(tree.only().module, narrow((noCurrentDirectory ? tree.tools : work) + L"\\make.exe"));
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

}  // namespace
