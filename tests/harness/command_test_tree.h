// For command tests: a copy of an installed tree whose Vekterm.exe and open.exe
// are the recording program, with recorders for outside programs (texify, sh,
// perl, make, ...) in a tools folder put first on the child's PATH.
#ifndef VEK_TESTS_HARNESS_COMMAND_TEST_TREE_H
#define VEK_TESTS_HARNESS_COMMAND_TEST_TREE_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "record.h"

using EnvChanges = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

struct CommandTree {
  /// name: the folder of the copy's home; one with a blank makes the dispatcher
  /// use the short form.
  explicit CommandTree(const std::wstring &name = L"Vek");

  std::wstring root;     ///< the test's scratch folder
  std::wstring home;     ///< the copy's home, long form
  std::string h;         ///< the home as the dispatcher uses it (short form when blank)
  std::wstring tools;    ///< recorders of outside programs
  std::wstring user;     ///< an existing folder that HOME names by default
  std::wstring record;   ///< where the recorders write
  std::wstring oldPath;  ///< this process's PATH

  std::wstring program(const wchar_t *name) const { return home + L"\\bin\\x64\\" + name; }
  /// Environment for a run: records, PATH = tools;old, HOME = user, VEK_USER
  /// unset, then changes on top.
  RunOptions options(const EnvChanges &changes = {}) const;
  RunResult vek(const std::vector<std::string> &args, const EnvChanges &changes = {}) const;
  RunResult vekcmd(const std::vector<std::string> &args, const EnvChanges &changes = {}) const;
  std::vector<Record> records() const { return read_records(record); }
  /// The one record written; a failure when there is none or more.
  Record only() const;
};

#endif
