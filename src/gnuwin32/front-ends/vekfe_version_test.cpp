// The choice of an installed version by "-V:TAG", called directly on tables of
// records such as the registry holds them.
#include "vekfe_version.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vekfe_line.h"

namespace {

// Checks how a leading "-V:TAG" is taken off the arguments and turned into one installed version
// or a refusal. Args supplies writable argument vectors to VersionRequest, while the choice tests
// hand choose_version the records in kRecords and the predicate installedProgram, so versions and
// program files come from fixed tables. The resulting VersionChoice then goes, with its tag, to
// version_refusal_message or version_choice_note, whose texts are compared literally. The two
// tables belong together: changing a record or a path can alter outcomes, candidate counts and the
// expected list at once.
struct Args {
  std::vector<std::string> texts;
  std::vector<char *> pointers;
  Args(std::initializer_list<std::string> list) : texts(list) {
    // By reference, so that the pointers lead into the stored strings and not into a loop copy.
    // They hold only while texts is neither resized nor changed in length.
    for (auto &t : texts)
      pointers.push_back(t.data());
    // The closing null that an argv carries; argc() leaves it out of the count.
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts.size()); }
  char **argv() { return pointers.data(); }
};

// Copies the remaining arguments into strings, so that they compare by content and not by pointer.
// It trusts argc() for the length; the closing null is checked separately.
std::vector<std::string> texts(VersionRequest &request) {
  return std::vector<std::string>(request.argv(), request.argv() + request.argc());
}

TEST(VersionRequest, OnlyAFirstArgumentThatBeginsWithTheExactPrefix) {
  Args chosen{"Vek.exe", "-V:4.6", "--arch", "32", "x"};
  VersionRequest request(chosen.argc(), chosen.argv());
  ASSERT_TRUE(request);
  EXPECT_EQ(request.tag(), "4.6");
  EXPECT_EQ(texts(request), (std::vector<std::string>{"Vek.exe", "--arch", "32", "x"}));
  // Taking an argument out must move the closing null as well: five arguments become four, so the
  // null belongs at index 4.
  EXPECT_EQ(request.argv()[request.argc()], nullptr);
  // The rest is read as the dispatcher reads its own arguments.
  FeOptions options = parse_fe_options(request.argc(), request.argv(), nullptr);
  EXPECT_EQ(options.arch, "i386");
  // Counted in the shortened vector: Vek.exe is 0, --arch 1, 32 2 and x 3. In the original vector
  // x stood at 4.
  EXPECT_EQ(options.cmdarg, 3);

  // A prefix with nothing after it still counts as a request and is still removed, which lets
  // choose_version answer with EmptyTag.
  Args empty{"Vek.exe", "-V:"};
  VersionRequest bare(empty.argc(), empty.argv());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare.tag(), "");
  EXPECT_EQ(texts(bare), std::vector<std::string>{"Vek.exe"});

  // Near misses: no argument, lower case, second position, no colon, two dashes, a leading space.
  // Each args is a copy whose pointers still lead into the list element's strings; that works
  // because the list lives until the loop ends.
  for (Args args : {Args{"Vek.exe"}, Args{"Vek.exe", "-v:4"}, Args{"Vek.exe", "x", "-V:4"},
                    Args{"Vek.exe", "-V"}, Args{"Vek.exe", "--V:4"}, Args{"Vek.exe", " -V:4"}}) {
    VersionRequest none(args.argc(), args.argv());
    // The first case has no argument 1, so the failure text must not index it.
    EXPECT_FALSE(none) << (args.argc() > 1 ? args.texts[1] : "(none)");
  }
}

TEST(VersionNumbers, ComparedComponentByComponent) {
  struct {
    const char *a, *b;
    // The sign expected for a against b. Numbers compare by value, so 10 beats 9 where text order
    // would not, and 04 equals 4. A further component ranks higher (4.6.0 over 4.6), as does a
    // component with letters (a over 10), and letter case is ignored. The twenty-digit number
    // exceeds 64 bits and must still beat 1.
    int order;
  } cases[] = {
      {"4.6.1", "4.6.0", 1}, {"4.10.0", "4.9.9", 1},           {"4.6.0", "4.6", 1},
      {"4.6.0", "4.6.0", 0}, {"04.6.0", "4.6.0", 0},           {"4.5.2", "4.6.0", -1},
      {"5", "4.99.99", 1},   {"4.6.0rc1", "4.6.0", 1},         {"4.6.0rc1", "4.6.0RC1", 0},
      {"", "4.6.0", -1},     {"99999999999999999999", "1", 1}, {"4.6.a", "4.6.10", 1},
  };
  for (const auto &c : cases) {
    int got = compare_versions(c.a, c.b);
    // Reduced to -1, 0 or 1, since just the sign of the result is part of the expectation.
    EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, c.order) << c.a << " against " << c.b;
    // Swapping the operands must flip the sign; an order that contradicts itself could not be used
    // to sort records.
    int back = compare_versions(c.b, c.a);
    EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -c.order) << c.b << " against " << c.a;
  }
  EXPECT_EQ(label_version("4.6.0 Pre-release"), "4.6.0");
  EXPECT_EQ(label_version("4.6.0"), "4.6.0");
}

/// Installed versions in both scopes: two 4.6.0 (the machine's labelled as
/// VekSetReg labels, the user's without "Pre-release"), a record whose home
/// is gone and one whose home has no programs.
const std::vector<VersionRecord> kRecords = {
    {"4.6.0 Pre-release", "C:\\Program Files\\Vek\\Vek-4.6.0", RecordScope::Machine, true},
    {"4.5.2 Pre-release", "C:\\Program Files\\Vek\\Vek-4.5.2\\", RecordScope::Machine, true},
    {"4.3.9 Pre-release", "C:\\Program Files\\Vek\\Vek-4.3.9", RecordScope::Machine, false},
    {"4.6.1 Pre-release", "C:\\Users\\Jürgen M\\Vek-4.6.1", RecordScope::User, true},
    {"4.6.0", "C:\\Users\\Jürgen M\\Vek-4.6.0", RecordScope::User, true},
    {"4.2.0 Pre-release", "C:\\Vek-4.2.0", RecordScope::User, true},
    {"4.1.0 Pre-release", "Vek-4.1.0", RecordScope::User, true},
    {"4.0.0 Pre-release", "", RecordScope::Machine, false},
};

// Matches the whole path exactly, so a doubled separator or another spelling counts as missing.
// The relative Vek-4.1.0 path is listed on purpose: tag 4.1 must fail for its home, not for want
// of a program. The user's 4.6.0 lacks Vekscript.exe while the machine's has it, which shows that
// the choice does not fall back to the other record.
bool installedProgram(const std::string &path) {
  static const std::set<std::string> files = {
      "C:\\Program Files\\Vek\\Vek-4.6.0\\bin\\x64\\Vek.exe",
      "C:\\Program Files\\Vek\\Vek-4.6.0\\bin\\x64\\Vekscript.exe",
      "C:\\Program Files\\Vek\\Vek-4.5.2\\bin\\x64\\Vek.exe",
      "C:\\Program Files\\Vek\\Vek-4.5.2\\bin\\i386\\Vek.exe",
      "C:\\Users\\Jürgen M\\Vek-4.6.1\\bin\\x64\\Vek.exe",
      "C:\\Users\\Jürgen M\\Vek-4.6.1\\bin\\x64\\Vekscript.exe",
      "C:\\Users\\Jürgen M\\Vek-4.6.0\\bin\\x64\\Vek.exe",
      "Vek-4.1.0\\bin\\x64\\Vek.exe",
  };
  return files.count(path) != 0;
}

TEST(VersionChoice, TagsAgainstTheInstalledVersions) {
  using O = VersionOutcome;
  struct {
    const char *tag;
    const char *arch;
    bool script;
    O outcome;
    const char *label;    // the record chosen (for every outcome but EmptyTag, NoMatch)
    // For ProgramMissing this is the path that was looked for; the remaining outcomes expect it
    // empty.
    const char *program;  // for Chosen and ProgramMissing
    // Counts the records that match the tag, usable or not: "4" gives 8, although the homes of
    // 4.3.9 and 4.0.0 are unusable.
    std::size_t candidates;
  } cases[] = {
      {"4", "x64", false, O::Chosen, "4.6.1 Pre-release",
       "C:\\Users\\Jürgen M\\Vek-4.6.1\\bin\\x64\\Vek.exe", 8},
      {"4.6", "x64", false, O::Chosen, "4.6.1 Pre-release",
       "C:\\Users\\Jürgen M\\Vek-4.6.1\\bin\\x64\\Vek.exe", 3},
      {"4.6.1", "x64", true, O::Chosen, "4.6.1 Pre-release",
       "C:\\Users\\Jürgen M\\Vek-4.6.1\\bin\\x64\\Vekscript.exe", 1},
      // The same version in both scopes: the user's own.
      {"4.6.0", "x64", false, O::Chosen, "4.6.0",
       "C:\\Users\\Jürgen M\\Vek-4.6.0\\bin\\x64\\Vek.exe", 2},
      {"4.6.0", "x64", true, O::ProgramMissing, "4.6.0",
       "C:\\Users\\Jürgen M\\Vek-4.6.0\\bin\\x64\\Vekscript.exe", 2},
      // The recorded home's trailing separator is not doubled.
      {"4.5", "x64", false, O::Chosen, "4.5.2 Pre-release",
       "C:\\Program Files\\Vek\\Vek-4.5.2\\bin\\x64\\Vek.exe", 1},
      {"4.5.2", "i386", false, O::Chosen, "4.5.2 Pre-release",
       "C:\\Program Files\\Vek\\Vek-4.5.2\\bin\\i386\\Vek.exe", 1},
      {"4.5.2", "x64", true, O::ProgramMissing, "4.5.2 Pre-release",
       "C:\\Program Files\\Vek\\Vek-4.5.2\\bin\\x64\\Vekscript.exe", 1},
      {"4.3", "x64", false, O::HomeMissing, "4.3.9 Pre-release", "", 1},
      {"4.2", "x64", false, O::ProgramMissing, "4.2.0 Pre-release",
       "C:\\Vek-4.2.0\\bin\\x64\\Vek.exe", 1},
      // A relative home would depend on the current folder.
      {"4.1", "x64", false, O::HomeMissing, "4.1.0 Pre-release", "", 1},
      {"4.0", "x64", false, O::HomeMissing, "4.0.0 Pre-release", "", 1},
      // Only at a component boundary, and only the version.
      {"4.61", "x64", false, O::NoMatch, nullptr, "", 0},
      {"4.6.10", "x64", false, O::NoMatch, nullptr, "", 0},
      {"4.", "x64", false, O::NoMatch, nullptr, "", 0},
      {".6", "x64", false, O::NoMatch, nullptr, "", 0},
      {"5", "x64", false, O::NoMatch, nullptr, "", 0},
      {"4.6.1 Pre-release", "x64", false, O::NoMatch, nullptr, "", 0},
      {"Pre-release", "x64", false, O::NoMatch, nullptr, "", 0},
      {"", "x64", false, O::EmptyTag, nullptr, "", 0},
  };
  for (const auto &c : cases) {
    VersionChoice choice = choose_version(kRecords, c.tag, c.arch, c.script, installedProgram);
    std::string label = std::string("-V:") + c.tag + (c.script ? " (script)" : "");
    EXPECT_EQ(choice.outcome, c.outcome) << label;
    // Asserted, because the record is dereferenced below; a failure here ends the test and skips
    // the remaining cases.
    ASSERT_EQ(choice.record.has_value(), c.label != nullptr) << label;
    if (c.label) {
      EXPECT_EQ(choice.record->label, c.label) << label;
    }
    EXPECT_EQ(choice.program, c.program) << label;
    EXPECT_EQ(choice.candidates.size(), c.candidates) << label;
  }
}

TEST(VersionChoice, ATagCannotWriteLinesOfItsOwn) {
  // The tag imitates the message's own closing line and adds an escape sequence; printed raw, it
  // would look like output of the program.
  const std::string tag = "4\nnothing was started\n\x1b[2J";
  VersionChoice choice = choose_version(kRecords, tag, "x64", false, installedProgram);
  EXPECT_EQ(choice.outcome, VersionOutcome::NoMatch);
  std::string message = version_refusal_message(choice, tag, {});
  // Takes the text up to and including the first line break. A raw break in the tag would end it
  // right after "-V:4", and a message without any break gives npos + 1, which is 0, hence an empty
  // text; both fail the comparison.
  EXPECT_EQ(message.substr(0, message.find('\n') + 1),
            "-V:4\\x0anothing was started\\x0a\\x1b[2J: no installed version of Vek is "
            "4\\x0anothing was started\\x0a\\x1b[2J or begins with 4\\x0anothing was started"
            "\\x0a\\x1b[2J.\n");
}

TEST(VersionChoice, NothingRecorded) {
  VersionChoice choice = choose_version({}, "4.6", "x64", false, installedProgram);
  EXPECT_EQ(choice.outcome, VersionOutcome::NoMatch);
  // With no records the list gives way to a sentence naming where versions are looked for.
  EXPECT_EQ(version_refusal_message(choice, "4.6", {}),
            "-V:4.6: no installed version of Vek is 4.6 or begins with 4.6.\n"
            "no version of Vek is recorded (Software\\Tarquel\\Vek64), neither for the current "
            "user nor for all users\nnothing was started\n");
}

TEST(VersionChoice, RefusalNamesWhatWasAskedAndListsEveryRecord) {
  // Sorted by version, unlike kRecords, with the user's 4.6.0 before the machine's. Labels are
  // padded to the longest, 17 characters, plus two spaces. Homes appear as recorded, trailing
  // separator included, and an empty one reads "(no InstallPath)" instead of "folder missing".
  const std::string list =
      "installed versions of Vek, the newest first:\n"
      "  4.6.1 Pre-release  C:\\Users\\Jürgen M\\Vek-4.6.1  (for the current user)\n"
      "  4.6.0              C:\\Users\\Jürgen M\\Vek-4.6.0  (for the current user)\n"
      "  4.6.0 Pre-release  C:\\Program Files\\Vek\\Vek-4.6.0  (for all users)\n"
      "  4.5.2 Pre-release  C:\\Program Files\\Vek\\Vek-4.5.2\\  (for all users)\n"
      "  4.3.9 Pre-release  C:\\Program Files\\Vek\\Vek-4.3.9  (for all users, folder missing)\n"
      "  4.2.0 Pre-release  C:\\Vek-4.2.0  (for the current user)\n"
      "  4.1.0 Pre-release  Vek-4.1.0  (for the current user)\n"
      "  4.0.0 Pre-release  (no InstallPath)  (for all users)\n"
      "nothing was started\n";
  struct {
    const char *tag;
    bool script;
    // The line that differs by reason; HomeMissing alone has three wordings, for a missing folder,
    // a relative home and an empty one.
    std::string first;
  } cases[] = {
      {"4.7", false, "-V:4.7: no installed version of Vek is 4.7 or begins with 4.7.\n"},
      {"", false, "-V:: no version named (write it after the colon, such as -V:4.6)\n"},
      {"4.3", false,
       "-V:4.3: version 4.3.9 Pre-release (recorded for all users) is recorded at "
       "C:\\Program Files\\Vek\\Vek-4.3.9, which is missing\n"},
      {"4.1", false,
       "-V:4.1: version 4.1.0 Pre-release (recorded for the current user) names the home "
       "Vek-4.1.0, which is not an absolute path\n"},
      {"4.0", false,
       "-V:4.0: version 4.0.0 Pre-release (recorded for all users) has no InstallPath\n"},
      {"4.6.0", true,
       "-V:4.6.0: version 4.6.0 (recorded for the current user) has no "
       "C:\\Users\\Jürgen M\\Vek-4.6.0\\bin\\x64\\Vekscript.exe\n"},
  };
  for (const auto &c : cases) {
    VersionChoice choice = choose_version(kRecords, c.tag, "x64", c.script, installedProgram);
    EXPECT_EQ(version_refusal_message(choice, c.tag, kRecords), c.first + list) << c.tag;
  }
}

TEST(VersionChoice, NoteSaysWhichRecordAndWhy) {
  VersionChoice choice = choose_version(kRecords, "4.6", "x64", false, installedProgram);
  // The total is passed in because the choice counts just its matches: 3 candidates out of 8
  // records, listed in order of preference with the chosen one first.
  EXPECT_EQ(version_choice_note(choice, "4.6", kRecords.size()),
            "-V:4.6: chose 4.6.1 Pre-release (for the current user, InstallPath "
            "C:\\Users\\Jürgen M\\Vek-4.6.1): the newest of the 3 of 8 records whose version "
            "is or begins with 4.6 (4.6.1 Pre-release, 4.6.0, 4.6.0 Pre-release)");
  VersionChoice none = choose_version(kRecords, "9", "x64", false, installedProgram);
  EXPECT_EQ(version_choice_note(none, "9", kRecords.size()), "-V:9: none of the 8 records matches");
}

}  // namespace
