// The ZIP, unpacked below a folder with a blank and non-ASCII characters (the
// zip_unpack fixture): the installation tree, nothing more, and it runs there.
#include <gtest/gtest.h>

#include "package_testing.h"
#include "text.h"
#include "trees.h"

namespace {

std::wstring unpackedHome() {
  return build_root() + L"\\unpacked\\" + widen("Mein Vëk") + L"\\" + package_name();
}

TEST(Zip, HoldsTheInstallationTreeAndNothingElse) {
  auto unpacked = tree_files(unpackedHome());
  auto installed = tree_files(tree_home(Home::Plain));
  ASSERT_FALSE(unpacked.empty()) << "nothing unpacked at " << narrow(unpackedHome());
  EXPECT_EQ(unpacked, installed);
  for (const auto &[path, size] : unpacked)
    EXPECT_EQ(path.find(L".debug"), std::wstring::npos) << narrow(path) << " is the debug ZIP's";
  // A short guide at the top: what the programs are, how to put bin on PATH.
  const std::string guide = read_file(unpackedHome() + L"\\README.txt");
  for (const char *says : {"Vekgui", "Vekterm", "Vekscript", "bin\\Vek.exe", "Path", "PATH"})
    EXPECT_NE(guide.find(says), std::string::npos) << says;
}

// Redistributors and package indexes take nothing without it.
TEST(Zip, HoldsTheLicenceAtItsTop) {
  std::string licence = read_file(unpackedHome() + L"\\LICENSE");
  EXPECT_EQ(licence.rfind("MIT License\n", 0), 0u) << licence;
  EXPECT_NE(licence.find("Copyright (c) 2026 The Vek Development Team"), std::string::npos);
  EXPECT_NE(licence.find("THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos);
}

TEST(Zip, RunsWhereItWasUnpacked) { expect_runs_as_installed(unpackedHome()); }

}  // namespace
