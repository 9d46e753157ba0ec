// What App Paths name on installing and uninstalling, called directly.
#include "app_paths_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// New and old refer to the version numbers, not to the order of installing: the install test
// installs kOld over kNew.
const std::string kNew = "C:\\Program Files\\Vek\\Vek-4.6.1";
const std::string kOld = "C:\\Program Files\\Vek\\Vek-4.5.2";

TEST(AppPathsChoice, FactsOfAValueAskTheFileAndTheEngineBesideIt) {
  const std::vector<std::string> files = {"C:\\Vek\\bin\\Vek.exe", "C:\\Vek\\bin\\x64\\Vek.exe",
                                          "C:\\Tools\\Vek.exe"};
  // The lookup is an exact string match, so the quoted row passes only if app_path_facts strips
  // the quotes before it asks.
  auto there = [&](const std::string &path) {
    return std::find(files.begin(), files.end(), path) != files.end();
  };
  struct {
    const char *value;
    bool exists, isVek;
  } cases[] = {
      {"C:\\Vek\\bin\\Vek.exe", true, true},
      {"\"C:\\Vek\\bin\\Vek.exe\"", true, true},  // quoted, as the shell allows
      {"C:\\Tools\\Vek.exe", true, false},        // no x64\Vek.exe beside it
      {"C:\\gone\\bin\\Vek.exe", false, false},
      {"Vek.exe", false, false},
  };
  for (const auto &c : cases) {
    AppPathFacts facts = app_path_facts(c.value, there);
    EXPECT_EQ(facts.exists, c.exists) << c.value;
    EXPECT_EQ(facts.isVek, c.isVek) << c.value;
  }
}

// Each row gives the key's present value and the facts about it while kOld is being installed. The
// facts are set by hand, so the decision is tested apart from app_path_facts.
TEST(AppPathsChoice, InstallNamesTheVersionInstalledLast) {
  const std::string target = kOld + "\\bin\\Vek.exe";
  struct {
    const char *what;
    std::optional<std::string> current;
    bool isVek, exists;
    AppPathChange change;
  } cases[] = {
      {"no key", std::nullopt, false, false, AppPathChange::Write},
      {"an empty value", std::string(), false, false, AppPathChange::Write},
      // An older version installed after a newer one is named all the same.
      {"another Vek", kNew + "\\bin\\Vek.exe", true, true, AppPathChange::Write},
      {"a missing file", "C:\\gone\\bin\\Vek.exe", false, false, AppPathChange::Write},
      {"itself", target, true, true, AppPathChange::Keep},
      // The user's own program under the name stays.
      {"another program", "C:\\Tools\\Vek.exe", false, true, AppPathChange::Keep},
  };
  for (const auto &c : cases) {
    AppPathPlan plan = app_path_on_install(c.current, c.isVek, c.exists, kOld, "Vek.exe");
    EXPECT_EQ(plan.change, c.change) << c.what;
    // The value has a meaning only for Write, so it is not compared for the rows that keep the
    // key.
    if (c.change == AppPathChange::Write) {
      EXPECT_EQ(plan.value, target) << c.what;
    }
  }
  // A home that ends in a backslash must not give a doubled one before bin.
  EXPECT_EQ(app_path_on_install(std::nullopt, false, false, kOld + "\\", "Vekscript.exe").value,
            kOld + "\\bin\\Vekscript.exe");
}

TEST(AppPathsChoice, UninstallNamesTheNewestRemainingOrRemoves) {
  // The list still holds the 4.6.0 being uninstalled, and a 4.7.0 whose program is missing. Newest
  // first, 4.7.0 is skipped because homeFound is false, and 4.6.1 is chosen, so the expected value
  // lies in kNew. The row with only the third and fourth records has one missing program and home
  // itself, which leaves nothing to name and gives Remove.
  const std::vector<VersionRecord> remaining = {
      {"4.5.2 Pre-release", kOld, RecordScope::Machine, true},
      {"4.6.1 Pre-release", kNew, RecordScope::Machine, true},
      {"4.7.0 Pre-release", "C:\\gone", RecordScope::Machine, false},
      {"4.6.0 Pre-release", "C:\\Vek-4.6.0", RecordScope::Machine, true},
  };
  const std::string home = "C:\\Vek-4.6.0";
  struct {
    const char *what;
    std::optional<std::string> current;
    std::vector<VersionRecord> records;
    AppPathChange change;
    std::string value;
  } cases[] = {
      {"named, others remain", home + "\\bin\\Vek.exe", remaining, AppPathChange::Write,
       kNew + "\\bin\\Vek.exe"},
      {"named in another spelling", "\"c:/VEK-4.6.0/bin/vek.exe\"", remaining, AppPathChange::Write,
       kNew + "\\bin\\Vek.exe"},
      {"named, none remains",
       home + "\\bin\\Vek.exe",
       {remaining[2], remaining[3]},
       AppPathChange::Remove,
       ""},
      {"another version named", kOld + "\\bin\\Vek.exe", remaining, AppPathChange::Keep, ""},
      {"another program named", "C:\\Tools\\Vek.exe", remaining, AppPathChange::Keep, ""},
      {"no key", std::nullopt, remaining, AppPathChange::Keep, ""},
  };
  for (const auto &c : cases) {
    AppPathPlan plan = app_path_on_uninstall(c.current, home, "Vek.exe", c.records);
    EXPECT_EQ(plan.change, c.change) << c.what;
    // Unlike in the install test, the value is compared for every row: Keep and Remove must leave
    // it empty.
    EXPECT_EQ(plan.value, c.value) << c.what;
  }
}

}  // namespace
