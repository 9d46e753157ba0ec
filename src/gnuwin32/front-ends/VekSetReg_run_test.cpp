// VekSetReg in the installed trees, its results read back through the
// registry. Only this test program touches Software\Tarquel; each test starts
// with the key set aside in both hives and puts it back when done.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "VekSetReg_usage.h"
#include "process.h"
#include "registry.h"
#include "text.h"
#include "trees.h"

namespace {

const std::wstring kMakerKey = L"Software\\Tarquel";
// The label that the program under test builds from its own version. It is part of key names and
// of expected output, so it must change along with that version; kOtherLabel must stay different
// from it.
const std::wstring kLabel = L"4.6.0 Pre-release";
const std::wstring kOtherLabel = L"4.5.1 Pre-release";
const std::wstring kProducts[] = {L"Software\\Tarquel\\Vek", L"Software\\Tarquel\\Vek64"};

// The expected text ends in \n for comparison with RunResult's out; the tests that look at rawOut
// spell out the \r\n which the program really writes.
constexpr char kRegistered[] = "registering Vek 4.6.0 Pre-release ... succeeded\n";
constexpr char kUnregistered[] = "unregistering Vek 4.6.0 Pre-release ... succeeded\n";

// The tree chosen here decides which home gets registered, because the program derives it from its
// own location by stripping VekSetReg.exe, x64 and bin from its path.
std::wstring setRegExe(Home home = Home::Plain) {
  return tree_home(home) + L"\\bin\\x64\\VekSetReg.exe";
}

RunResult setReg(const std::vector<std::string> &args, Home home = Home::Plain) {
  return run(setRegExe(home), args);
}

// GoogleTest builds a new fixture object for each test, so aside_ is constructed before the test's
// body and destroyed after it, even when an ASSERT leaves the body early.
class VekSetReg : public ::testing::Test {
  RegSetAside aside_{{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}, kMakerKey};
};

/// Checks that value holds text as REG_SZ, its terminating zero stored with it.
void expectString(const RegTree &key, const std::wstring &name, const std::wstring &text,
                  const std::wstring &where) {
  auto found = key.values.find(name);
  // Has to be an ASSERT: it returns from this helper before found is dereferenced. The calling
  // test goes on.
  ASSERT_NE(found, key.values.end()) << narrow(where + L" " + name);
  EXPECT_EQ(reg_string(found->second), text) << narrow(where + L" " + name);
  // Counts bytes, not characters: the 17 characters of "4.6.0 Pre-release" and the terminating
  // zero make 18 units, 36 bytes. A value stored without its zero could still read back as the
  // right text, so the size is checked separately.
  EXPECT_EQ(found->second.data.size(), (text.size() + 1) * sizeof(wchar_t))
      << narrow(where + L" " + name);
}

/// The whole registration of home as version label: both product keys with
/// their two values and the version key, and nothing else.
void expectRegistered(HKEY root, const std::wstring &home, const std::wstring &label = kLabel) {
  std::optional<RegTree> maker = reg_read_tree(root, kMakerKey);
  ASSERT_TRUE(maker);
  EXPECT_TRUE(maker->values.empty());
  // Two subkeys in all, together with the checks by name below, rule out a stray third product
  // key.
  ASSERT_EQ(maker->subkeys.size(), 2u);
  for (const wchar_t *product : {L"Vek", L"Vek64"}) {
    const RegTree &key = maker->subkeys[product];
    EXPECT_EQ(key.values.size(), 2u) << narrow(product);
    expectString(key, L"InstallPath", home, product);
    expectString(key, L"Current Version", label, product);
    // Stops before at(label) when the count is wrong. Since only one version key is accepted, this
    // helper does not fit a test that leaves a second version registered.
    ASSERT_EQ(key.subkeys.size(), 1u) << narrow(product);
    const RegTree &version = key.subkeys.at(label);
    EXPECT_EQ(version.values.size(), 1u);
    EXPECT_TRUE(version.subkeys.empty());
    expectString(version, L"InstallPath", home, product);
  }
}

// Without options the record goes to the machine's hive, and the current user's maker key must not
// even be created.
TEST_F(VekSetReg, RegistersForAllUsersOnOneLine) {
  RunResult r = setReg({});
  EXPECT_EQ(r.status, 0u);
  // The program writes this line in two parts, the first before it does the work and "succeeded"
  // after it; raw output shows that they join into one line with a single line end.
  EXPECT_EQ(r.rawOut, "registering Vek 4.6.0 Pre-release ... succeeded\r\n");
  EXPECT_EQ(r.err, "");
  expectRegistered(HKEY_LOCAL_MACHINE, tree_home(Home::Plain));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kMakerKey));
}

// Both trees register under the same label, so the second run must replace the home in all four
// values per hive left by the first; expectRegistered would find the old path otherwise.
TEST_F(VekSetReg, StoresTheLongHomeAsItIs) {
  for (Home home : {Home::Blank, Home::NonAscii}) {
    RunResult r = setReg({}, home);
    EXPECT_EQ(r.out, kRegistered);
    expectRegistered(HKEY_LOCAL_MACHINE, tree_home(home));
  }
}

// The mirror image of the test for all users: the record appears in the current user's hive and
// the machine's hive gets no maker key.
TEST_F(VekSetReg, PersonalWorksOnTheCurrentUserOnly) {
  RunResult r = setReg({"/Personal"}, Home::Blank);
  EXPECT_EQ(r.out, kRegistered);
  expectRegistered(HKEY_CURRENT_USER, tree_home(Home::Blank));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kMakerKey));
}

// The options are looked up anywhere on the command line, so their order does not matter and
// naming one twice changes nothing.
TEST_F(VekSetReg, PersonalAndUnregisterInEitherOrder) {
  for (const auto &args :
       {std::vector<std::string>{"/Personal", "/U"}, std::vector<std::string>{"/U", "/Personal"},
        std::vector<std::string>{"/Personal", "/U", "/Personal"}}) {
    // Both hives are registered anew in each round, because the round before has emptied the
    // current user's. The machine's record is there to show that /U with /Personal leaves it
    // alone.
    ASSERT_EQ(setReg({}).status, 0u);
    ASSERT_EQ(setReg({"/Personal"}).status, 0u);
    RunResult r = setReg(args);
    EXPECT_EQ(r.status, 0u) << args[0];
    EXPECT_EQ(r.out, kUnregistered) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
    // The product keys are checked rather than the maker key, which unregistering leaves in place.
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel\\Vek"));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel\\Vek64"));
    expectRegistered(HKEY_LOCAL_MACHINE, tree_home(Home::Plain));
  }
}

// Lower case and upper case are both tried, once for registering and once for removing what was
// registered.
TEST_F(VekSetReg, OptionsAreRecognisedInAnyCase) {
  ASSERT_EQ(setReg({"/personal"}).status, 0u);
  expectRegistered(HKEY_CURRENT_USER, tree_home(Home::Plain));
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kMakerKey));
  RunResult r = setReg({"/u", "/PERSONAL"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, kUnregistered);
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel\\Vek"));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, L"Software\\Tarquel\\Vek64"));
}

const std::string kUsage = kVekSetRegUsage;

// The last set shows that a help word wins over the other options wherever it stands: main looks
// for one before it reads anything else, so /U is not carried out.
TEST_F(VekSetReg, HelpIsPrintedAndNothingChanges) {
  for (const auto &args :
       {std::vector<std::string>{"-h"}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"/?"}, std::vector<std::string>{"/U", "/Personal", "--help"}}) {
    RunResult r = setReg(args);
    EXPECT_EQ(r.status, 0u) << args.back();
    EXPECT_EQ(r.out, kUsage) << args.back();
    EXPECT_EQ(r.err, "") << args.back();
  }
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kMakerKey));
}

// In each set the last argument is the one refused, which is why the expected message can be built
// from args.back(). The empty string counts as an unknown argument too, and is quoted as ''.
TEST_F(VekSetReg, AnyOtherArgumentIsRefusedAndNothingChanges) {
  // Gives the sets that contain /U, or something close to it, a record they could damage; the
  // check after the loop finds it unchanged.
  ASSERT_EQ(setReg({}).status, 0u);
  for (const auto &args :
       {std::vector<std::string>{"-U"}, std::vector<std::string>{"U"},
        std::vector<std::string>{"/Personal:"}, std::vector<std::string>{"/U", ""},
        std::vector<std::string>{"/Personal", "/U", "extra"}}) {
    RunResult r = setReg(args);
    EXPECT_EQ(r.status, 1u) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_EQ(r.err, "VekSetReg: unknown argument '" + args.back() + "'\n\n" + kUsage);
  }
  expectRegistered(HKEY_LOCAL_MACHINE, tree_home(Home::Plain));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kMakerKey));
}

// Four keys fail to open but only three warnings appear: the missing "Vek" product key is reported
// on standard output as "was not registered", and it alone decides the status. "Vek64" is handled
// first, and each version key before its product key.
TEST_F(VekSetReg, UnregisteringWhatIsNotRegistered) {
  for (const auto &args :
       {std::vector<std::string>{"/U"}, std::vector<std::string>{"/U", "/Personal"}}) {
    RunResult r = setReg(args);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.rawOut, "unregistering Vek 4.6.0 Pre-release ... was not registered\r\n");
    EXPECT_EQ(r.err,
              "\nWarning: failed to open key 'Software\\Tarquel\\Vek64\\4.6.0 Pre-release'\n"
              "\nWarning: failed to open key 'Software\\Tarquel\\Vek64'\n"
              "\nWarning: failed to open key 'Software\\Tarquel\\Vek\\4.6.0 Pre-release'\n");
  }
  // Opening for removal must not create a key as a side effect.
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kMakerKey));
}

/// Both streams in one file (`VekSetReg /U /Personal > log 2>&1`): the
/// warnings come where they are written, before "was not registered".
TEST_F(VekSetReg, UnregisteringWhatIsNotRegisteredIntoOneFile) {
  // Output to a file is buffered, unlike the warnings on stderr. The first words come ahead of
  // them only because the program flushes stdout right after writing them; without that flush they
  // would land behind the warnings.
  RunOptions options;
  options.outputFile = scratch_dir() + L"\\log";
  RunResult r = run(setRegExe(), {"/U", "/Personal"}, options);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out,
            "unregistering Vek 4.6.0 Pre-release ... "
            "\nWarning: failed to open key 'Software\\Tarquel\\Vek64\\4.6.0 Pre-release'\n"
            "\nWarning: failed to open key 'Software\\Tarquel\\Vek64'\n"
            "\nWarning: failed to open key 'Software\\Tarquel\\Vek\\4.6.0 Pre-release'\n"
            "was not registered\n");
}

// Once its last version key is gone, a product key is deleted from the maker key, but nothing
// deletes the maker key itself. It must remain, with neither values nor subkeys.
TEST_F(VekSetReg, UnregisteringTheOnlyVersionLeavesTheMakerKeyEmpty) {
  ASSERT_EQ(setReg({}).status, 0u);
  RunResult r = setReg({"/U"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.rawOut, "unregistering Vek 4.6.0 Pre-release ... succeeded\r\n");
  EXPECT_EQ(r.err, "");
  std::optional<RegTree> maker = reg_read_tree(HKEY_LOCAL_MACHINE, kMakerKey);
  ASSERT_TRUE(maker);
  EXPECT_TRUE(maker->values.empty());
  EXPECT_TRUE(maker->subkeys.empty());
}

// Removing a version clears the product key's two values whichever version they name, here the
// other one. The product key stays, because its subkeys are counted after the version's own key is
// deleted and one is still left.
TEST_F(VekSetReg, UnregisteringOneOfTwoVersionsKeepsTheOther) {
  ASSERT_EQ(setReg({}).status, 0u);
  // Another version registered after this one: its key, and the product
  // keys' values naming it.
  const std::wstring otherHome = L"C:\\Vek\\Vek-4.5.1";
  // Overwrites the product values written by the run above, leaving the registry as if the other
  // version had been registered last.
  for (const std::wstring &product : kProducts) {
    reg_set_string(HKEY_LOCAL_MACHINE, product + L"\\" + kOtherLabel, L"InstallPath", otherHome);
    reg_set_string(HKEY_LOCAL_MACHINE, product, L"InstallPath", otherHome);
    reg_set_string(HKEY_LOCAL_MACHINE, product, L"Current Version", kOtherLabel);
  }
  RunResult r = setReg({"/U"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, kUnregistered);
  EXPECT_EQ(r.err, "");
  std::optional<RegTree> maker = reg_read_tree(HKEY_LOCAL_MACHINE, kMakerKey);
  ASSERT_TRUE(maker);
  ASSERT_EQ(maker->subkeys.size(), 2u);
  for (const wchar_t *product : {L"Vek", L"Vek64"}) {
    const RegTree &key = maker->subkeys[product];
    EXPECT_TRUE(key.values.empty()) << narrow(product);
    ASSERT_EQ(key.subkeys.size(), 1u) << narrow(product);
    // Guards the at() below: a single remaining key could still be the wrong one.
    ASSERT_EQ(key.subkeys.count(kOtherLabel), 1u) << narrow(product);
    expectString(key.subkeys.at(kOtherLabel), L"InstallPath", otherHome, product);
  }
}

// Registering writes the product values and its own version key only. The other version's key
// keeps its path, so each product key ends with two subkeys while its values name the version just
// registered.
TEST_F(VekSetReg, RegisteringAnotherVersionMovesTheProductValues) {
  const std::wstring otherHome = L"C:\\Vek\\Vek-4.5.1";
  // The other version gets its version keys alone, without product values; the run that follows
  // has to supply these.
  for (const std::wstring &product : kProducts)
    reg_set_string(HKEY_LOCAL_MACHINE, product + L"\\" + kOtherLabel, L"InstallPath", otherHome);
  ASSERT_EQ(setReg({}).status, 0u);
  std::optional<RegTree> maker = reg_read_tree(HKEY_LOCAL_MACHINE, kMakerKey);
  ASSERT_TRUE(maker);
  for (const wchar_t *product : {L"Vek", L"Vek64"}) {
    const RegTree &key = maker->subkeys[product];
    expectString(key, L"InstallPath", tree_home(Home::Plain), product);
    expectString(key, L"Current Version", kLabel, product);
    EXPECT_EQ(key.subkeys.size(), 2u) << narrow(product);
    expectString(key.subkeys.at(kOtherLabel), L"InstallPath", otherHome, product);
    expectString(key.subkeys.at(kLabel), L"InstallPath", tree_home(Home::Plain), product);
  }
}

/// Creates a volatile key: no lasting key can be created below it, which
/// makes VekSetReg's creations there fail.
void createVolatileKey(HKEY root, const std::wstring &path) {
  HKEY key;
  // The volatile option counts only when the key is created; a key already there is opened as it
  // is. So path must not exist yet, which the fixture provides for the maker key and its subkeys.
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Closing the handle does not remove a volatile key, so the program started afterwards still
  // meets it.
  RegCloseKey(key);
}

// The maker key itself is volatile here, so "Vek" can be neither opened nor created. That ends the
// run before "Vek64" is tried, hence a single error message.
TEST_F(VekSetReg, AProductKeyThatCannotBeCreatedIsAnError) {
  createVolatileKey(HKEY_LOCAL_MACHINE, kMakerKey);
  RunResult r = setReg({});
  EXPECT_EQ(r.status, 1u);
  // Neither "succeeded" nor a line end follows the first words when registering fails.
  EXPECT_EQ(r.rawOut, "registering Vek 4.6.0 Pre-release ... ");
  EXPECT_EQ(r.err, "\nError: failed to open key 'Software\\Tarquel\\Vek'\n");
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek"));
}

/// Runs VekSetReg with the product key blocked volatile (a lasting key cannot
/// be created below a volatile one) and checks that it fails after its first
/// words, naming the version key below blocked that it could not open.
void expectVersionKeyRefused(const std::wstring &blocked, const std::string &versionKey) {
  reg_write_tree(HKEY_LOCAL_MACHINE, kMakerKey, {});  // lasting, unlike the key below it
  // The blocked product key can be opened and takes its two values; only creating the version key
  // below it fails. Therefore exactly one error is expected, and it names the version key, not the
  // product key.
  createVolatileKey(HKEY_LOCAL_MACHINE, blocked);
  RunResult r = setReg({});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.rawOut, "registering Vek 4.6.0 Pre-release ... ");
  EXPECT_EQ(r.err, "\nError: failed to open key '" + versionKey + "'\n");
}

// "Vek" is written in full before "Vek64" fails, and the failure of the second key alone must turn
// the status into 1.
TEST_F(VekSetReg, AVersionKeyThatCannotBeCreatedIsAnErrorNotSuccess) {
  expectVersionKeyRefused(L"Software\\Tarquel\\Vek64",
                          "Software\\Tarquel\\Vek64\\4.6.0 Pre-release");
  // What was written before the failure stays.
  std::optional<RegTree> vek = reg_read_tree(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek");
  ASSERT_TRUE(vek);
  expectString(*vek, L"InstallPath", tree_home(Home::Plain), L"Vek");
  expectString(vek->subkeys[kLabel], L"InstallPath", tree_home(Home::Plain), L"Vek");
}

// Failing below "Vek" differs from not getting the "Vek" key at all: registerProduct returns
// Partly instead of KeyNotOpened, and registerInstallation then still goes on to "Vek64", which
// must be complete.
TEST_F(VekSetReg, AFailureBelowVekStillWritesVek64) {
  expectVersionKeyRefused(L"Software\\Tarquel\\Vek", "Software\\Tarquel\\Vek\\4.6.0 Pre-release");
  std::optional<RegTree> vek64 = reg_read_tree(HKEY_LOCAL_MACHINE, L"Software\\Tarquel\\Vek64");
  ASSERT_TRUE(vek64);
  expectString(*vek64, L"InstallPath", tree_home(Home::Plain), L"Vek64");
  expectString(*vek64, L"Current Version", kLabel, L"Vek64");
  expectString(vek64->subkeys[kLabel], L"InstallPath", tree_home(Home::Plain), L"Vek64");
}

/// Everything below Software\Tarquel of both hives, as text to compare.
std::string dump(const RegTree &tree, const std::string &indent = "") {
  std::string out;
  // Values come first as name=text, then each subkey as its name and a backslash with its content
  // two spaces further in. A value that reg_string cannot read appears as "?", so two different
  // unreadable values would compare equal.
  for (const auto &[name, value] : tree.values)
    out += indent + narrow(name) + "=" + narrow(reg_string(value).value_or(L"?")) + "\n";
  for (const auto &[name, key] : tree.subkeys)
    out += indent + narrow(name) + "\\\n" + dump(key, indent + "  ");
  return out;
}

// A missing maker key gives "(none)" and an empty one gives no text, so creating or deleting the
// bare key shows up as a difference.
std::string dumpBothHives() {
  std::string out;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    auto tree = reg_read_tree(root, kMakerKey);
    out += tree ? dump(*tree) : "(none)\n";
  }
  return out;
}

constexpr char kNothingListed[] =
    "No installation of Vek is registered, neither for all users nor for the current user.\n";

// Covers both ways of having no record: no maker key at all, and a maker key without product keys.
// Listing must not create the key it looks for.
TEST_F(VekSetReg, ListWithNothingRegisteredSaysSo) {
  for (const char *option : {"/List", "/list"}) {
    RunResult r = setReg({option});
    EXPECT_EQ(r.status, 0u) << option;
    EXPECT_EQ(r.out, kNothingListed) << option;
    EXPECT_EQ(r.err, "") << option;
  }
  EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, kMakerKey));
  // What unregistering the last version leaves: the maker key alone.
  ASSERT_EQ(setReg({}).status, 0u);
  // /U removes both product keys but keeps the maker key, so the list below finds no product key
  // to open.
  ASSERT_EQ(setReg({"/U"}).status, 0u);
  EXPECT_EQ(setReg({"/List"}).out, kNothingListed);
}

// The list is run from a third tree that is not registered, which shows that it reports what the
// registry holds and not the home it is run from.
TEST_F(VekSetReg, ListShowsBothHivesAndWritesNothing) {
  ASSERT_EQ(setReg({}).status, 0u);
  ASSERT_EQ(setReg({"/Personal"}, Home::NonAscii).status, 0u);
  const std::wstring gone = L"C:\\no such folder\\Vek-4.5.1";
  // Added below "Vek" only, so the "Vek64" section must not show it. The folder does not exist,
  // which brings out the "folder missing" note, and the label sorts ahead of 4.6.0.
  reg_set_string(HKEY_LOCAL_MACHINE, std::wstring(kProducts[0]) + L"\\" + kOtherLabel,
                 L"InstallPath", gone);
  // Taken after all the preparation, so that any difference later can come only from the list run.
  std::string before = dumpBothHives();
  RunResult r = setReg({"/List"}, Home::Blank);
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string plain = narrow(tree_home(Home::Plain)),
                    nonAscii = narrow(tree_home(Home::NonAscii));
  // clang-format off
  EXPECT_EQ(r.out, "Registered installations of Vek:\n"
                   "HKEY_LOCAL_MACHINE\\Software\\Tarquel\\Vek\n"
                   "  4.5.1 Pre-release  " + narrow(gone) + "  (folder missing)\n"
                   "  4.6.0 Pre-release  " + plain + "  (current)\n"
                   "HKEY_LOCAL_MACHINE\\Software\\Tarquel\\Vek64\n"
                   "  4.6.0 Pre-release  " + plain + "  (current)\n"
                   "HKEY_CURRENT_USER\\Software\\Tarquel\\Vek\n"
                   "  4.6.0 Pre-release  " + nonAscii + "  (current)\n"
                   "HKEY_CURRENT_USER\\Software\\Tarquel\\Vek64\n"
                   "  4.6.0 Pre-release  " + nonAscii + "  (current)\n");
  // clang-format on
  EXPECT_EQ(dumpBothHives(), before) << "the list writes nothing";
}

// The current installation is the one that the product key's own values name,
// as the lookup of a registered home reads them, even without a version key.
TEST_F(VekSetReg, ListMarksWhatTheProductKeyNames) {
  const std::wstring product = L"Software\\Tarquel\\Vek";
  // A version key with no value in it still gets a line, with a note in place of its path.
  reg_write_tree(HKEY_CURRENT_USER, product + L"\\" + kLabel, {});  // no InstallPath
  reg_set_string(HKEY_CURRENT_USER, product, L"InstallPath", tree_home(Home::Blank));
  // No subkey has this label, so readProduct finds no match while going through them and appends
  // an entry made from the two product values, marked current. It comes last because it is added
  // after the sorted version keys.
  reg_set_string(HKEY_CURRENT_USER, product, L"Current Version", L"4.7.0 Pre-release");
  RunResult r = setReg({"/LIST"});
  EXPECT_EQ(r.status, 0u) << r.err;
  // clang-format off
  EXPECT_EQ(r.out, "Registered installations of Vek:\n"
                   "HKEY_CURRENT_USER\\Software\\Tarquel\\Vek\n"
                   "  4.6.0 Pre-release  (no InstallPath)\n"
                   "  4.7.0 Pre-release  " + narrow(tree_home(Home::Blank)) + "  (current)\n");
  // clang-format on
}

// Each of the other two options is paired with /List, once after it and once before it. The record
// made first gives /U something to remove, so the comparison of the dumps would reveal that it had
// been carried out.
TEST_F(VekSetReg, ListTakesNoOtherOption) {
  ASSERT_EQ(setReg({}).status, 0u);
  std::string before = dumpBothHives();
  for (const auto &args :
       {std::vector<std::string>{"/List", "/U"}, std::vector<std::string>{"/Personal", "/List"}}) {
    RunResult r = setReg(args);
    EXPECT_EQ(r.status, 1u) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, std::string("VekSetReg: /List takes no other option\n\n") + kUsage);
  }
  EXPECT_EQ(dumpBothHives(), before);
}

}  // namespace
