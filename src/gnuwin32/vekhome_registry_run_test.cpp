// get_VEK_HOME through a probe program: the environment's two copies first,
// then the registry as VekSetReg leaves it. Runs in VekSetReg's test program,
// the one program that touches Software\Tarquel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "registry.h"
#include "text.h"
#include "trees.h"

namespace {

const std::wstring kProductKey = L"Software\\Tarquel\\Vek";
constexpr unsigned long kNull = 101;      // the probe found no home
constexpr unsigned long kCrtSawIt = 102;  // the value was not in the block only

class RegisteredHome : public ::testing::Test {
 protected:
  RegSetAside aside_{{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}, L"Software\\Tarquel"};
};

/// Runs the probe with VEK_HOME set to crtValue at start (nullopt: unset),
/// and with blockValue put into the environment block after start.
RunResult probe(std::optional<std::wstring> crtValue,
                std::optional<std::string> blockValue = std::nullopt) {
  RunOptions options;
  options.env = {{L"VEK_HOME", crtValue}};
  std::vector<std::string> args;
  if (blockValue)
    args.push_back(*blockValue);
  return run(test_bin() + L"\\vekhome_registry_probe.exe", args, options);
}

RunResult registerHome(Home home, std::vector<std::string> args = {}) {
  return run(tree_home(home) + L"\\bin\\x64\\VekSetReg.exe", args);
}

TEST_F(RegisteredHome, VekHomeInTheProcessWins) {
  reg_set_string(HKEY_CURRENT_USER, kProductKey, L"InstallPath", L"C:\\FromUser");
  reg_set_string(HKEY_LOCAL_MACHINE, kProductKey, L"InstallPath", L"C:\\FromMachine");
  for (const char *value : {"C:\\Apps\\Vek", "C:\\Program Files\\Vëk-Jürgen\\ünï 家"}) {
    RunResult r = probe(widen(value));
    EXPECT_EQ(r.status, 0u) << value;
    EXPECT_EQ(r.out, value);
  }
  // Set at start and changed in the block after start: the runtime's copy is
  // asked first.
  RunResult both = probe(L"C:\\AtStart", "C:\\AfterStart");
  EXPECT_EQ(both.status, 0u);
  EXPECT_EQ(both.out, "C:\\AtStart");
}

TEST_F(RegisteredHome, VekHomeSetAfterStartIsFoundInTheBlock) {
  reg_set_string(HKEY_CURRENT_USER, kProductKey, L"InstallPath", L"C:\\FromUser");
  // Non-ASCII values used to come back cut short (Wine's narrow call).
  for (const char *value : {"C:\\Apps\\Vek", "C:\\Vëk-Jürgen", "D:\\ünï 家\\Vek-4.6.0"}) {
    RunResult r = probe(std::nullopt, value);
    ASSERT_NE(r.status, kCrtSawIt) << "the C runtime's copy saw a change after start";
    EXPECT_EQ(r.status, 0u) << value;
    EXPECT_EQ(r.out, value);
  }
}

TEST_F(RegisteredHome, VekHomeThatTheCodePageCannotHoldGoesOnToTheRegistry) {
  // Its narrow form would hold a substitute character, and name another folder.
  RunResult alone = probe(std::nullopt, "C:\\V{lone}k");
  EXPECT_EQ(alone.status, kNull) << alone.out;
  reg_set_string(HKEY_CURRENT_USER, kProductKey, L"InstallPath", L"C:\\FromUser");
  RunResult registered = probe(std::nullopt, "C:\\V{lone}k");
  EXPECT_EQ(registered.status, 0u);
  EXPECT_EQ(registered.out, "C:\\FromUser");
}

TEST_F(RegisteredHome, UserKeyWithoutInstallPathIsFinal) {
  ASSERT_EQ(registerHome(Home::Plain).status, 0u);
  reg_set_string(HKEY_CURRENT_USER, kProductKey, L"Current Version", L"4.6.0 Pre-release");
  RunResult r = probe(std::nullopt);
  EXPECT_EQ(r.status, kNull) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // An empty VEK_HOME in the block is no home: the registry still decides.
  EXPECT_EQ(probe(std::nullopt, "").status, kNull);
}

TEST_F(RegisteredHome, RegistrationForAllUsersIsFoundWithoutAUserKey) {
  for (Home home : {Home::Plain, Home::Blank, Home::NonAscii}) {
    ASSERT_EQ(registerHome(home).status, 0u);
    ASSERT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kProductKey));
    RunResult r = probe(std::nullopt);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out, narrow(tree_home(home)));
  }
}

TEST_F(RegisteredHome, PersonalRegistrationComesBeforeTheMachines) {
  ASSERT_EQ(registerHome(Home::Plain).status, 0u);
  ASSERT_EQ(registerHome(Home::NonAscii, {"/Personal"}).status, 0u);
  EXPECT_EQ(probe(std::nullopt).out, narrow(tree_home(Home::NonAscii)));
  ASSERT_EQ(registerHome(Home::NonAscii, {"/Personal", "/U"}).status, 0u);
  EXPECT_EQ(probe(std::nullopt).out, narrow(tree_home(Home::Plain)));
}

RegValue rawValue(DWORD type, const void *bytes, std::size_t size) {
  RegValue v;
  v.type = type;
  v.data.assign(static_cast<const BYTE *>(bytes), static_cast<const BYTE *>(bytes) + size);
  return v;
}

/// A REG_SZ-shaped value of the UTF-16 text, with or without its zero.
RegValue wideValue(DWORD type, const std::wstring &text, bool terminated) {
  return rawValue(type, text.c_str(), (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

// Values that VekSetReg never writes, but a damaged or hand-edited registry
// can hold. The key under HKEY_CURRENT_USER decides even then.
TEST_F(RegisteredHome, InstallPathOfAnotherTypeOrShape) {
  const DWORD number = 0x41;
  const std::wstring big(65536, L'v');
  struct {
    const char *what;
    RegValue value;
    unsigned long status;
    std::string out;
  } cases[] = {
      {"a number", rawValue(REG_DWORD, &number, sizeof number), kNull, ""},
      {"bytes", rawValue(REG_BINARY, "C:\\Vek", 6), kNull, ""},
      {"several strings", wideValue(REG_MULTI_SZ, std::wstring(L"C:\\A\0C:\\B\0", 10), true), kNull,
       ""},
      {"a string without its zero", wideValue(REG_SZ, L"C:\\Vek", false), 0, "C:\\Vek"},
      {"an expandable string", wideValue(REG_EXPAND_SZ, L"C:\\Vek", true), 0, "C:\\Vek"},
      {"an empty value", rawValue(REG_SZ, "", 0), 0, ""},
      {"64 KB", wideValue(REG_SZ, big, true), 0, narrow(big)},
  };
  reg_set_string(HKEY_LOCAL_MACHINE, kProductKey, L"InstallPath", L"C:\\FromMachine");
  for (const auto &c : cases) {
    RegTree tree;
    tree.values[L"InstallPath"] = c.value;
    reg_delete_tree(HKEY_CURRENT_USER, kProductKey);
    reg_write_tree(HKEY_CURRENT_USER, kProductKey, tree);
    RunResult r = probe(std::nullopt);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST_F(RegisteredHome, NothingRegisteredGivesNull) { EXPECT_EQ(probe(std::nullopt).status, kNull); }

}  // namespace
