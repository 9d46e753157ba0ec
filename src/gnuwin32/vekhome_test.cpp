// The installation home as programs at different places in a tree find it.
#include "vekhome.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "process.h"
#include "text.h"
#include "trees.h"

// The returned string belongs to the caller, who releases it with freeVEKHOME as CallableFromC
// does.
extern "C" char *vekhome_from_c(int m);

namespace {

std::wstring probeExe() { return test_bin() + L"\\vekhome_probe.exe"; }

/// Copies the probe to rel below a fresh scratch folder and runs it there.
RunResult probeAt(const std::wstring &path, std::vector<std::string> args) {
  // The copy comes before the run because the probe's answer depends on where its own executable
  // lies.
  copy_file(probeExe(), path);
  return run(path, args);
}

// The number is how many trailing components to drop: 3 takes Vek.exe, x64 and bin off the path
// and leaves the home, 0 keeps the whole path.
TEST(InstallationHome, TakesTheHomeThreeLevelsUp) {
  std::wstring home = scratch_dir() + L"\\Apps\\Vek";
  std::wstring exe = home + L"\\bin\\x64\\Vek.exe";
  // Both modes can give the same text only while the home, scratch folder included, holds no
  // blank.
  for (const char *mode : {"long", "short"}) {
    RunResult r = probeAt(exe, {mode, "3"});
    EXPECT_EQ(r.status, 0u) << mode;
    EXPECT_EQ(r.out, narrow(home)) << mode;
  }
  RunResult whole = probeAt(exe, {"long", "0"});
  EXPECT_EQ(whole.out, narrow(exe));
}

TEST(InstallationHome, ShortFormWhenTheHomeHoldsABlank) {
  std::wstring home = scratch_dir() + L"\\Program Files\\Vek";
  std::wstring exe = home + L"\\bin\\x64\\Vek.exe";
  EXPECT_EQ(probeAt(exe, {"long", "3"}).out, narrow(home));
  RunResult r = probeAt(exe, {"short", "3"});
  ASSERT_EQ(r.status, 0u);
  // This needs a volume that keeps short names; without them no form free of blanks exists.
  EXPECT_EQ(r.out.find(' '), std::string::npos) << r.out;
  EXPECT_EQ(r.out, narrow(short_path(home)));
}

TEST(InstallationHome, BlankInARemovedComponentNeedsNoShortForm) {
  std::wstring home = scratch_dir() + L"\\Apps\\Vek";
  RunResult r = probeAt(home + L"\\bin\\x64\\Vek tool.exe", {"short", "3"});
  EXPECT_EQ(r.out, narrow(home));
}

TEST(InstallationHome, NonAsciiPathArrivesAsUtf8) {
  std::wstring home = scratch_dir() + L"\\" + widen("Jürgen's Vëk");
  RunResult r = probeAt(home + L"\\bin\\x64\\Vek.exe", {"short", "3"});
  EXPECT_EQ(r.out, narrow(short_path(home)));
  EXPECT_EQ(probeAt(home + L"\\bin\\x64\\Vek.exe", {"long", "3"}).out, narrow(home));
}

TEST(InstallationHome, NonAsciiPathOfAnyLengthIsReadWhole) {
  // The module name grows through powers of two; let a multi-byte character
  // fall across each boundary once.
  std::wstring base = scratch_dir();
  for (int pad = 0; pad < 4; pad++) {
    std::wstring home = base + L"\\" + std::wstring(pad, L'p') + std::wstring(40, L'\u00e9');
    RunResult r = probeAt(home + L"\\bin\\x64\\Vek.exe", {"long", "3"});
    EXPECT_EQ(r.out, narrow(home)) << pad;
  }
}

TEST(InstallationHome, TooFewComponentsEndWithStatusOne) {
  // The path has just two components, C: and the file name: dropping 3 must fail, while dropping 1
  // leaves "C:" without a backslash.
  std::wstring exe = L"C:\\vekhome_probe_top.exe";
  RunResult tooDeep = probeAt(exe, {"long", "3"});
  EXPECT_EQ(tooDeep.status, 1u);  // headless: the box returns at once
  EXPECT_EQ(tooDeep.out, "");
  EXPECT_EQ(probeAt(exe, {"long", "1"}).out, "C:");
  // The copy lies outside the scratch folder, so the test removes it itself; the checks above are
  // EXPECTs, so a failed one still gets here.
  DeleteFileW(exe.c_str());
}

TEST(EnvironmentAssignment, FixslashTurnsEveryBackslash) {
  std::wstring exe = scratch_dir() + L"\\probe.exe";
  EXPECT_EQ(probeAt(exe, {"putenv", "VEK_HOME", "D:\\Apps\\Vek", "1"}).out, "D:/Apps/Vek");
  EXPECT_EQ(probeAt(exe, {"putenv", "VEK_HOME", "D:\\Apps\\Vek", "0"}).out, "D:\\Apps\\Vek");
}

TEST(EnvironmentAssignment, SetsTheProcessEnvironment) {
  // Called in the test program itself, not through the probe, so VEK_TEST_X stays set for tests
  // that run later in this process.
  Vek_putenv_path_cpy("VEK_TEST_X", "a\\b", 1);
  ASSERT_NE(std::getenv("VEK_TEST_X"), nullptr);
  EXPECT_STREQ(std::getenv("VEK_TEST_X"), "a/b");
}

TEST(FatalError, WritesTheMessageAndExitsWithTwo) {
  RunResult r = probeAt(scratch_dir() + L"\\probe.exe", {"suicide", "x"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "FATAL ERROR:x\n");
}

TEST(InstallationHome, CallableFromC) {
  char *path = vekhome_from_c(0);
  // Must stop the test on null, since building a std::string from a null pointer is undefined.
  ASSERT_NE(path, nullptr);
  EXPECT_NE(std::string(path).find("vekhome_test.exe"), std::string::npos);
  freeVEKHOME(path);
}

// Nothing is compared: the test passes when both calls return.
TEST(InstallationHome, FreeFunctionsAcceptNull) {
  freeVEKHOME(nullptr);
  freeVEKHOMElong(nullptr);
}

}  // namespace
