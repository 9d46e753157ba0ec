// The environment that a command's child sees.
#include <gtest/gtest.h>

#include <string>

#include "cmdenv.h"
#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

// Gives the form in which VEK_HOME is stored. PATH entries are compared with tree.h unchanged,
// since setPath does not convert slashes.
std::string slashed(std::string s) {
  for (char &c : s)
    if (c == '\\')
      c = '/';
  return s;
}

// Runs INSTALL as a sample command from the table and returns what its child saw. Earlier records
// are removed first, so a test can call this several times.
Record runInstall(const CommandTree &tree, const EnvChanges &changes = {}) {
  remove_tree(tree.record);
  RunResult r = tree.vek({"CMD", "INSTALL", "p"}, changes);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.err, "");
  return tree.only();
}

// The parent starts with wrong values for four variables, which shows that they are overwritten
// and not merely filled in when missing.
TEST(CommandEnvironment, WhatEveryCommandSets) {
  CommandTree tree;
  Record rec = runInstall(
      tree,
      {{L"VEK_VERSION", L"1.0"}, {L"VEK_CMD", L"x"}, {L"BINDIR", L"y"}, {L"VEK_ARCH", L"/i386"}});
  EXPECT_EQ(rec.env["VEK_HOME"], slashed(tree.h));
  EXPECT_EQ(rec.env["VEK_VERSION"], "4.6.0");
  EXPECT_EQ(rec.env["VEK_CMD"], "Vek CMD");
  EXPECT_EQ(rec.env["VEK_ARCH"], "/x64");
  EXPECT_EQ(rec.env["BINDIR"], "bin/x64");
  EXPECT_EQ(rec.env["PATH"], tree.h + "\\bin/x64;" + narrow(tree.tools + L";" + tree.oldPath));
  EXPECT_EQ(rec.env["HOME"], narrow(tree.user));
  // The installation's own command environment file.
  EXPECT_EQ(rec.env["MAKE"], "make");
  EXPECT_EQ(rec.env["TAR"], "tar");
  EXPECT_EQ(rec.env["VEK_SHARE_DIR"], slashed(tree.h) + "/share");

  // The same must hold through Vekcmd.exe, and for a word without a table row: "make" takes the
  // fallback.
  remove_tree(tree.record);
  ASSERT_EQ(tree.vekcmd({"make"}).status, 0u);
  EXPECT_EQ(tree.only().env["VEK_CMD"], "Vek CMD");
}

// A MAKE that the user has already set wins over the "make" of the installation's file.
TEST(CommandEnvironment, DefaultFileKeepsTheUsersPrograms) {
  CommandTree tree;
  Record rec = runInstall(tree, {{L"MAKE", L"C:\\tools\\gmake.exe"}});
  EXPECT_EQ(rec.env["MAKE"], "C:\\tools\\gmake.exe");
}

// The file's PATH replaces the inherited one before the architecture directory goes in front, so
// C:\extra comes second. The file's VEK_VERSION is overwritten afterwards, and ${VEK_HOME} already
// has forward slashes when the file is read.
TEST(CommandEnvironment, FileValuesPathAndVersion) {
  CommandTree tree;
  write_file(tree.home + L"\\etc\\Vekcmd_environ",
             "PATH='C:\\extra;${PATH}'\nVEK_VERSION=9.9\nX=${VEK_HOME}/x\n");
  Record rec = runInstall(tree);
  EXPECT_EQ(rec.env["PATH"],
            tree.h + "\\bin/x64;C:\\extra;" + narrow(tree.tools + L";" + tree.oldPath));
  EXPECT_EQ(rec.env["VEK_VERSION"], "4.6.0");
  EXPECT_EQ(rec.env["X"], slashed(tree.h) + "/x");
}

TEST(CommandEnvironment, WithoutPathTheNewOneEndsAfterTheSemicolon) {
  CommandTree tree;
  EXPECT_EQ(runInstall(tree, {{L"PATH", std::nullopt}}).env["PATH"], tree.h + "\\bin/x64;");
}

// An environment value holds at most 32,766 characters: a PATH that the
// architecture folder would take past it is refused before anything runs,
// rather than handed on damaged.
TEST(CommandEnvironment, PathThatWouldNotFitIsRefused) {
  CommandTree tree;
  // What setPath puts before the old PATH: the home and the nine characters of "\bin/x64;".
  const std::size_t prefix = tree.h.size() + std::string("\\bin/x64;").size();
  std::wstring old = tree.tools + L";" + tree.oldPath + L";C:\\";
  for (std::size_t length : {32766u, 32767u}) {
    // The padding brings the finished value, not the inherited one, to exactly length characters:
    // prefix + old + padding. The tools directory stays in front, so "make" can still be found at
    // 32,766.
    std::wstring padded = old + std::wstring(length - prefix - old.size(), L'p');
    remove_tree(tree.record);
    RunResult r = tree.vek({"CMD", "make", "x"}, {{L"PATH", padded}});
    if (length == 32766) {
      EXPECT_EQ(r.status, 0u) << r.err;
      EXPECT_EQ(tree.only().env["PATH"], tree.h + "\\bin/x64;" + narrow(padded));
    } else {
      EXPECT_EQ(r.status, 4u);
      EXPECT_EQ(r.err, "PATH too long\n");
      EXPECT_TRUE(tree.records().empty());
    }
  }
}

// The C runtime's narrow putenv hands a value to the system as a narrow
// string of at most 65,534 bytes: a PATH of about 22,000 characters of CJK
// folder names fits the system's 32,766 characters, but not that, and used to
// reach children cut to a few characters (so that "make" was not found).
TEST(CommandEnvironment, NonAsciiPathBeyondTheNarrowLimitIsRefused) {
  // Each entry adds 103 characters and 304 bytes with its semicolon. 220 entries are 22,660
  // characters, well under 32,766, but 66,880 bytes, over 65,534, so only the byte limit can
  // refuse them.
  CommandTree tree;
  std::wstring folder = L"C:\\" + std::wstring(100, L'\u65e5');  // 102 characters, 303 bytes
  for (int entries : {200, 220}) {
    std::wstring path = tree.tools + L";" + tree.oldPath;
    for (int i = 0; i < entries; i++)
      path += L";" + folder;
    remove_tree(tree.record);
    RunResult r = tree.vek({"CMD", "make", "x"}, {{L"PATH", path}});
    if (entries == 200) {  // about 20,600 characters in 60,800 bytes
      EXPECT_EQ(r.status, 0u) << r.err;
      EXPECT_TRUE(tree.only().env["PATH"] == tree.h + "\\bin/x64;" + narrow(path));
    } else {  // about 22,650 characters in 66,900 bytes
      EXPECT_EQ(r.status, 4u) << r.err;
      EXPECT_EQ(r.err, "PATH too long\n");
      EXPECT_TRUE(tree.records().empty());
    }
  }
}

// A home whose folder name holds a ';' (which Windows allows) would split the
// commands' PATH there: its first entry would lack the architecture folder
// and its second would be relative, a folder of whatever the current one is.
// It goes in in its short form, which holds no ';'; a program planted where
// the split entry would point is never run.
TEST(CommandEnvironment, HomeHoldingASemicolonGoesIntoPathInShortForm) {
  CommandTree tree(L"semi;colon");
  std::wstring planted = tree.root + L"\\plant";
  copy_file(recorder_exe(), planted + L"\\colon\\bin\\x64\\evil.exe");
  Record rec = runInstall(tree);
  std::string path = *rec.env["PATH"];
  std::string first = path.substr(0, path.find(';'));
  EXPECT_TRUE(first.ends_with("\\bin/x64")) << path;
  EXPECT_TRUE(file_exists(widen(first) + L"\\Vek.exe")) << first;
  EXPECT_EQ(rec.env["VEK_HOME"], slashed(tree.h));  // the other entries keep the long form

  remove_tree(tree.record);
  RunOptions options = tree.options();
  options.cwd = planted;
  RunResult evil = run(tree.program(L"Vekcmd.exe"), {"evil"}, options);
  EXPECT_EQ(evil.status, 9009u) << evil.err;
  EXPECT_TRUE(tree.records().empty()) << "the planted program ran";
}

// The old PATH is read as the system holds it: past the C runtime's 65,534
// narrow bytes (21,900 CJK characters) it used to arrive cut short, so the
// commands' PATH lost the folders that hold their programs and a program on
// it was reported missing. Now such a PATH is measured whole: refused with
// "PATH too long" when the value handed on cannot hold it, nothing run.
TEST(CommandEnvironment, OldPathPastTheNarrowBoundIsReadWhole) {
  CommandTree tree;
  std::wstring path = L"C:\\" + std::wstring(21900, L'\u65e5') + L";" + tree.tools + L";" +
                      tree.oldPath;
  RunResult r = tree.vek({"CMD", "make", "x"}, {{L"PATH", path}});
  EXPECT_EQ(r.status, 4u) << r.err;
  EXPECT_EQ(r.err, "PATH too long\n");
  EXPECT_TRUE(tree.records().empty());
}

TEST(CommandEnvironment, HomeWithABlankInShortAndNonAsciiInLongForm) {
  for (const char *name : {"Vek Home", "Vëk-Jürgen"}) {
    CommandTree tree(widen(name));
    // The home folder's name has a blank in one round, yet tree.h must not, because it is the
    // short form there. The checks below would otherwise compare against the wrong spelling.
    ASSERT_EQ(tree.h.find(' '), std::string::npos);
    Record rec = runInstall(tree);
    EXPECT_EQ(rec.env["VEK_HOME"], slashed(tree.h)) << name;
    // Searching backwards from position 0 can match only at the start, so this asks whether PATH
    // begins with the architecture directory.
    EXPECT_EQ(rec.env["PATH"]->rfind(tree.h + "\\bin/x64;", 0), 0u) << name;
    EXPECT_EQ(rec.env["VEK_SHARE_DIR"], slashed(tree.h) + "/share") << name;
  }
}

// The changes to the parent's environment and the TMPDIR that the child must then see; what names
// the case in a failure message.
struct TempCase {
  const char *what;
  EnvChanges env;
  std::wstring expected;
};

TEST(CommandEnvironment, TemporaryDirectory) {
  CommandTree tree;
  std::wstring kept = tree.root + L"\\tmp dir";
  std::wstring temp = tree.root + L"\\temp";
  std::wstring tmp = tree.root + widen("\\tmp ü");
  std::wstring file = tree.root + L"\\a file";
  for (const auto &dir : {kept, temp, tmp})
    make_dirs(dir);
  write_file(file, "x");
  std::wstring missing = tree.root + L"\\missing";
  // The same folder as kept, spelled with a forward slash: a usable TMPDIR must come through
  // without its slashes being changed.
  std::wstring keptMixed = tree.root + L"/tmp dir";
  // The cases go down the order TMPDIR, TEMP, TMP, user directory; an empty value, a plain file
  // and a missing folder are each passed over. In the last case VEK_USER ends in two backslashes,
  // which are dropped, and the folder it names does not have to exist.
  const TempCase cases[] = {
      {"kept as written", {{L"TMPDIR", keptMixed}, {L"TEMP", temp}}, keptMixed},
      {"empty", {{L"TMPDIR", L""}, {L"TEMP", temp}}, temp},
      {"a file", {{L"TMPDIR", file}, {L"TEMP", temp}}, temp},
      {"missing", {{L"TMPDIR", missing}, {L"TEMP", missing}, {L"TMP", tmp}}, tmp},
      {"TEMP unset", {{L"TMPDIR", std::nullopt}, {L"TEMP", std::nullopt}, {L"TMP", tmp}}, tmp},
      {"none usable",
       {{L"TMPDIR", std::nullopt},
        {L"TEMP", L""},
        {L"TMP", file},
        {L"VEK_USER", missing + L"\\\\"}},
       missing},
  };
  for (const auto &c : cases)
    EXPECT_EQ(runInstall(tree, c.env).env["TMPDIR"], narrow(c.expected)) << c.what;
}

// An empty HOME counts as set and stays empty. An unset one takes VEK_USER without its trailing
// backslash, while a HOME that is set keeps even its trailing slash.
TEST(CommandEnvironment, HomeKeptOrSetToTheUserDirectory) {
  CommandTree tree;
  EXPECT_EQ(runInstall(tree, {{L"HOME", L""}}).env["HOME"], "");
  EXPECT_EQ(runInstall(tree, {{L"HOME", std::nullopt}, {L"VEK_USER", L"D:\\u\\"}}).env["HOME"],
            "D:\\u");
  EXPECT_EQ(runInstall(tree, {{L"HOME", L"D:/h/"}, {L"VEK_USER", L"D:\\u"}}).env["HOME"], "D:/h/");
}

// The non-ASCII folder name checks that the narrow path reaches stat intact. Null and empty are
// answered before stat is called.
TEST(IsDir, ExistingDirectoriesOnly) {
  std::wstring dir = scratch_dir(widen("\\dïr"));
  write_file(dir + L"\\f", "x");
  std::string d = narrow(dir);
  EXPECT_TRUE(isDir(d.data()));
  std::string f = d + "\\f";
  EXPECT_FALSE(isDir(f.data()));
  std::string m = d + "\\missing";
  EXPECT_FALSE(isDir(m.data()));
  char empty[] = "";
  EXPECT_FALSE(isDir(empty));
  EXPECT_FALSE(isDir(nullptr));
}

}  // namespace
