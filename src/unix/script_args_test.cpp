// The script runner's vector: command lines and the entries handed to the
// engine after "--no-echo --no-restore", or the failure.
#include "script_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// One call of the setter, copied so that a test can check it after planning has ended.
struct Setting {
  std::string list;
  bool verbose;
};

// A plan together with the setter calls that reading it caused, in call order.
struct Planned {
  ScriptPlan plan;
  std::vector<Setting> settings;
};

// Runs both steps in the order that a command line needs, splitting and then planning, with a
// setter that records instead of acting. The recorder holds p by reference, which works because
// plan_script calls it only while it runs.
Planned planFor(const Args &command_line) {
  Planned p;
  p.plan = plan_script(split_joined_first(command_line),
                       [&](const std::string &list, bool verbose) {
                         p.settings.push_back({list, verbose});
                       });
  return p;
}

// Brackets keep the argument boundaries visible in a failure message: one argument "a b" gives [a
// b], two give [a][b].
std::string shown(const Args &args) {
  std::string s;
  for (const auto &a : args)
    s += "[" + a + "]";
  return s;
}

// A command line that plans without error. verbose is the plan's flag, not whether "--verbose"
// occurs somewhere in the line.
struct Case {
  Args command_line;
  Args engine_args;
  bool verbose;
};

// Rows with "--verbose" after the file or an expression expect false, because option reading has
// stopped by then. In the row with tabs the first argument splits into "--", "x" and "y": "--"
// passes as an engine option, "x" becomes the file, and "y" goes ahead of "f" among the script's
// arguments.
TEST(ScriptVector, CommandLinesAndTheirVectors) {
  // Exactly at the limit: the check is "greater than", so this length passes and one character
  // more, as in Failures, does not.
  const std::string longName(kMaxScriptFileName, 'n');
  const Case cases[] = {
      {{"s.Vek"}, {"--file=s.Vek"}, false},
      {{"s.Vek", "a", "b"}, {"--file=s.Vek", "--args", "a", "b"}, false},
      {{"--verbose --vanilla", "s.Vek"}, {"--vanilla", "--file=s.Vek"}, true},
      {{"--version", "s.Vek"}, {"--version", "--file=s.Vek"}, false},
      {{"--help", "s.Vek"}, {"--help", "--file=s.Vek"}, false},
      {{"-e", "x", "-e", "y", "a", "b"}, {"-e", "x", "-e", "y", "--args", "a", "b"}, false},
      {{"s.Vek", "-e", "x"}, {"--file=s.Vek", "--args", "-e", "x"}, false},
      {{"--vanilla", "s.Vek", "--verbose"},
       {"--vanilla", "--file=s.Vek", "--args", "--verbose"},
       false},
      {{"-e", "x", "--verbose"}, {"-e", "x", "--args", "--verbose"}, false},
      {{"-e", "--verbose"}, {"-e", "--verbose"}, false},  // any text is an expression
      {{"--default-packages", "s.Vek"}, {"--default-packages", "--file=s.Vek"}, false},
      {{"--default-packages=a", "s.Vek"}, {"--file=s.Vek"}, false},
      {{"-x", "s.Vek"}, {"--file=-x", "--args", "s.Vek"}, false},
      {{"--vanilla s.Vek"}, {"--vanilla", "--file=s.Vek"}, false},  // split, then read
      {{"-vanilla --x", "s.Vek"}, {"--file=-vanilla --x", "--args", "s.Vek"}, false},
      {{"--one-word", "s.Vek"}, {"--one-word", "--file=s.Vek"}, false},
      {{"--\tx  y\t", "f"}, {"--", "--file=x", "--args", "y", "f"}, false},
      {{longName}, {"--file=" + longName}, false},
      {{"s\xc3\xa9.Vek", "J\xc3\xbcrgen"},
       {"--file=s\xc3\xa9.Vek", "--args", "J\xc3\xbcrgen"},
       false},
  };
  for (const auto &c : cases) {
    Planned p = planFor(c.command_line);
    EXPECT_EQ(p.plan.error, "") << shown(c.command_line);
    EXPECT_EQ(p.plan.action, ScriptAction::Run) << shown(c.command_line);
    EXPECT_EQ(p.plan.engine_args, c.engine_args) << shown(c.command_line);
    EXPECT_EQ(p.plan.verbose, c.verbose) << shown(c.command_line);
  }
}

// "--version --help" is split into two arguments, so neither counts as the only one; both pass as
// engine options and no file is left. A trailing "-e" fails even when an earlier expression was
// complete.
TEST(ScriptVector, Failures) {
  const std::pair<Args, std::string> cases[] = {
      {{"--verbose"}, "file name is missing\n"},
      {{"--vanilla"}, "file name is missing\n"},
      {{"--version --help"}, "file name is missing\n"},
      {{"-e"}, "-e not followed by an expression\n"},
      {{"-e", "x", "-e"}, "-e not followed by an expression\n"},
      {{"--vanilla", "-e"}, "-e not followed by an expression\n"},
      {{std::string(kMaxScriptFileName + 1, 'n')}, "file name is too long\n"},
      {{"--vanilla", std::string(kMaxScriptFileName + 1, 'n'), "a"}, "file name is too long\n"},
  };
  for (const auto &[command_line, message] : cases)
    EXPECT_EQ(planFor(command_line).plan.error, message) << shown(command_line);
}

TEST(ScriptVector, HelpAndVersionOnlyAsTheOnlyArgument) {
  EXPECT_EQ(planFor({"--help"}).plan.action, ScriptAction::Help);
  EXPECT_EQ(planFor({"--version"}).plan.action, ScriptAction::Version);
  EXPECT_EQ(planFor({"--version", "s.Vek"}).plan.action, ScriptAction::Run);
  // The action keeps its default, Run, although this plan also carries the missing file error.
  EXPECT_EQ(planFor({"--help --version"}).plan.action, ScriptAction::Run);
}

TEST(ScriptVector, DefaultPackagesSetWhenReadAndReportedOnlyAfterVerbose) {
  Planned after = planFor({"--verbose", "--default-packages=a,b", "s.Vek"});
  // Stops the test here if no call was recorded, since the next lines index the first one.
  ASSERT_EQ(after.settings.size(), 1u);
  EXPECT_EQ(after.settings[0].list, "a,b");
  EXPECT_TRUE(after.settings[0].verbose);
  EXPECT_TRUE(after.plan.default_packages_given);

  // The setter sees the flag as it stood when its option was read, so the call records false while
  // the finished plan says true.
  Planned before = planFor({"--default-packages=a", "--verbose", "s.Vek"});
  ASSERT_EQ(before.settings.size(), 1u);
  EXPECT_FALSE(before.settings[0].verbose);
  EXPECT_TRUE(before.plan.verbose);

  // With nothing after "=" the prefix still matches, so the setter is called and the option counts
  // as given.
  Planned empty = planFor({"--default-packages=", "s.Vek"});
  ASSERT_EQ(empty.settings.size(), 1u);
  EXPECT_EQ(empty.settings[0].list, "");
  EXPECT_TRUE(empty.plan.default_packages_given);

  // After a missing file the settings already made stay made (the order of
  // the messages on standard error).
  Planned failing = planFor({"--verbose", "--default-packages=x"});
  // Options are read in full before the file is looked for, so the call has happened by the time
  // planning fails.
  EXPECT_EQ(failing.settings.size(), 1u);
  EXPECT_EQ(failing.plan.error, "file name is missing\n");

  // Without "=" the prefix does not match, and the word passes as an ordinary engine option.
  EXPECT_FALSE(planFor({"--default-packages", "s.Vek"}).plan.default_packages_given);
}

TEST(ScriptVector, JoinedFirstArgumentSplitsOnlyWithTwoWordsAndLeadingDashes) {
  // Only the first argument is split; "c d" keeps its blank.
  EXPECT_EQ(split_joined_first({"--a b", "c d"}), (Args{"--a", "b", "c d"}));
  // A single word is returned untouched, trailing blank included.
  EXPECT_EQ(split_joined_first({"--a ", "x"}), (Args{"--a ", "x"}));
  EXPECT_EQ(split_joined_first({"-a b", "x"}), (Args{"-a b", "x"}));
  EXPECT_EQ(split_joined_first({"x", "--a b"}), (Args{"x", "--a b"}));
  EXPECT_EQ(split_joined_first({}), Args{});
}

}  // namespace
