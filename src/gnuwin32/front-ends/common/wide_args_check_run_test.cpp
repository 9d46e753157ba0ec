// The launchers' refusal of arguments that UTF-8 cannot carry, in copies of an
// installed tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

// What UTF-8 cannot carry is refused before anything starts; a valid pair passes.
TEST(LoneSurrogate, RefusedByEachLauncher) {
  CommandTree tree;
  // The high half of the valid pair used further down, so only the missing low half separates
  // refusal from success.
  const std::wstring lone(1, wchar_t(0xD83D));
  struct Case {
    std::wstring program;
    std::wstring tail;
    int position;
  };
  // Positions count what follows the launcher's name, subcommands included: in "Vek.exe CMD make"
  // plus the surrogate, CMD is 1, make is 2 and the surrogate is 3.
  const Case cases[] = {
      {tree.program(L"Vek.exe"), L" a \"x" + lone + L"y\"", 2},
      {tree.program(L"Vek.exe"), L" CMD make " + lone, 3},
      {tree.program(L"Vekcmd.exe"), L" make " + lone, 2},
      {tree.home + L"\\bin\\Vek.exe", L" " + lone, 1},
      {tree.program(L"Vekscript.exe"), L" -e " + lone, 2},
  };
  for (const auto &c : cases) {
    // The line is given as UTF-16 because a UTF-8 argument list could not carry the lone
    // surrogate.
    RunResult r = run_line(L"\"" + c.program + L"\"" + c.tail, tree.options(), c.program);
    EXPECT_EQ(r.status, 1u) << narrow(c.program);
    EXPECT_EQ(r.err, "argument " + std::to_string(c.position) +
                         " holds a lone UTF-16 surrogate, which cannot be passed on unchanged: "
                         "nothing was started\n");
  }
  // Has to come before the valid run below, whose record tree.only() reads.
  EXPECT_TRUE(tree.records().empty());
  const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
  RunResult ok = run_line(L"\"" + tree.program(L"Vek.exe") + L"\" \"" + pair + L"\"",
                          tree.options(), tree.program(L"Vek.exe"));
  EXPECT_EQ(ok.status, 0u) << ok.err;
  // D83D DE00 combines to U+1F600, whose UTF-8 form is these four bytes.
  EXPECT_EQ(tree.only().argv.back(), "\xF0\x9F\x98\x80");
}

}  // namespace
