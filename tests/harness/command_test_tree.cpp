/*
 * Builds a scratch copy of the plain installed tree, with recorders in place of some programs, and
 * runs the copy's dispatchers. The constructor lays out every folder and file first; vek() and
 * vekcmd() then start a program with the environment that options() puts together. That
 * environment names one record file for the whole object, which records() and only() read back
 * after a run.
 */
#include "command_test_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "text.h"
#include "trees.h"

namespace {

// Handed to the recorders as VEK_RECORD_ENV, the names separated by semicolons.
constexpr const wchar_t *kRecordedEnv =
    L"VEK_HOME;VEK_VERSION;VEK_CMD;PATH;VEK_ARCH;BINDIR;TMPDIR;HOME;MAKE;TAR;VEK_SHARE_DIR;"
    L"VEK_BATCH;VEK_PROFILE_USER;VEK_PROFILE;VEK_ENVIRON;VEK_ENVIRON_USER;X;TOOLS";

constexpr const wchar_t *kToolRecorders[] = {L"texify.exe", L"sh.exe",      L"perl.exe",
                                             L"make.exe",   L"install.exe", L"VEKHOME.exe"};

}  // namespace

CommandTree::CommandTree(const std::wstring &name) {
  root = scratch_dir();
  home = root + L"\\" + name;
  // Only the folder name is looked at, not root: "Vek" keeps the long path in h, "My Vek" gets the
  // short one.
  bool blank = name.find(L' ') != std::wstring::npos;
  copy_tree(tree_home(Home::Plain), home);
  // Must follow copy_tree, so that the recorder replaces the programs that came with the tree.
  copy_file(recorder_exe(), program(L"Vekterm.exe"));
  copy_file(recorder_exe(), program(L"open.exe"));
  // A short name can be had only for a folder that exists, so this too waits for the copy.
  h = narrow(blank ? short_path(home) : home);
  tools = root + L"\\tools";
  for (const wchar_t *name : kToolRecorders)
    copy_file(recorder_exe(), tools + L"\\" + name);
  // A batch file that only the command interpreter can run, passing its
  // arguments on to a recorder.
  write_file(tools + L"\\tool.bat", "@\"" + narrow(tools) + "\\make.exe\" %*\r\n");
  user = root + L"\\user";
  make_dirs(user);
  record = root + L"\\record.txt";
  // _wgetenv gives null for an unset variable, from which a std::wstring must not be built.
  const wchar_t *path = _wgetenv(L"PATH");
  oldPath = path ? path : L"";
}

RunOptions CommandTree::options(const EnvChanges &changes) const {
  RunOptions options;
  options.env = {{L"VEK_RECORD", record},
                 {L"VEK_RECORD_ENV", kRecordedEnv},
                 {L"PATH", tools + L";" + oldPath},
                 {L"HOME", user},
                 {L"VEK_USER", std::nullopt}};
  // The list is applied in order, so a later entry wins: a PATH in changes replaces the tools
  // path, and HOME with std::nullopt removes it.
  options.env.insert(options.env.end(), changes.begin(), changes.end());
  return options;
}

RunResult CommandTree::vek(const std::vector<std::string> &args, const EnvChanges &changes) const {
  return run(program(L"Vek.exe"), args, options(changes));
}

RunResult CommandTree::vekcmd(const std::vector<std::string> &args,
                              const EnvChanges &changes) const {
  return run(program(L"Vekcmd.exe"), args, options(changes));
}

Record CommandTree::only() const {
  std::vector<Record> all = records();
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The test
  // goes on with the first record, or with an empty one.
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? Record{} : all.front();
}
