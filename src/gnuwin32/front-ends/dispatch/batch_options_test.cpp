// The arguments of batch mode.
#include "batch_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = BatchRequest::Action;

// Runs the parser on "Vek CMD BATCH" followed by args, with env in place of VEK_BATCH_OPTIONS.
BatchRequest parse(std::vector<std::string> args, const char *env = nullptr) {
  std::vector<char *> argv;
  // argv points into these strings, so the vector must be complete before the pointers are taken:
  // a later insertion could move them.
  static std::vector<std::string> keep;
  keep = {"Vek", "CMD", "BATCH"};
  keep.insert(keep.end(), args.begin(), args.end());
  for (auto &a : keep)
    argv.push_back(a.data());
  // The 2 is the index of "BATCH" in keep. No null pointer ends argv here, so the parser must go
  // by argc alone.
  return parse_batch(2, int(argv.size()), argv.data(), env);
}

// One row of the table: arguments and the request expected from them. Status counts only for Fail,
// and the texts and timing only for Run, which is why the "--no-timing", "-v" row need not say
// false.
struct Case {
  std::vector<std::string> args;
  Action action;
  int status;
  std::string extra, infile, outfile;
  bool timing = true;
};

// Options end at the first file name, so a "--help" after "script.Vek" is the output file. Only
// the first "--" is a marker: in "--", "--", "x" the second one names the input.
TEST(BatchOptions, Table) {
  // clang-format off
  const Case cases[] = {
      {{"script.Vek"}, Action::Run, 0, "", "script.Vek", "script.Vekout"},
      {{"script"}, Action::Run, 0, "", "script", "script.Vekout"},
      {{"script.vek"}, Action::Run, 0, "", "script.vek", "script.vek.Vekout"},
      {{"a.Vek", "b.txt", "ignored"}, Action::Run, 0, "", "a.Vek", "b.txt"},
      {{"--vanilla", "--no-timing", "script.Vek", "out.txt"}, Action::Run, 0, " --vanilla",
       "script.Vek", "out.txt", false},
      {{"--", "-odd.Vek"}, Action::Run, 0, "", "-odd.Vek", "-odd.Vekout"},
      {{"--", "--", "x"}, Action::Run, 0, "", "--", "x"},
      {{"script.Vek", "--help"}, Action::Run, 0, "", "script.Vek", "--help"},
      {{"-", "--a b", "s"}, Action::Run, 0, " - --a b", "s", "s.Vekout"},
      {{"--vanilla", "-h"}, Action::Help, 0, "", "", ""},
      {{"--help", "x"}, Action::Help, 0, "", "", ""},
      {{"--no-timing", "-v"}, Action::Version, 0, "", "", ""},
      {{"--version"}, Action::Version, 0, "", "", ""},
      {{"x", "-h"}, Action::Run, 0, "", "x", "-h"},
      {{"--no-timing"}, Action::Fail, 1, "", "", ""},
      {{}, Action::Fail, 1, "", "", ""},
      {{"--"}, Action::Fail, 1, "", "", ""},
      {{".Vek"}, Action::Run, 0, "", ".Vek", ".Vekout"},
      {{"Vek"}, Action::Run, 0, "", "Vek", "Vek.Vekout"},
  };
  // clang-format on
  for (const auto &c : cases) {
    std::string name = c.args.empty() ? "(none)" : c.args[0] + "...";
    BatchRequest r = parse(c.args);
    EXPECT_EQ(r.action, c.action) << name;
    if (c.action == Action::Fail) {
      EXPECT_EQ(r.status, c.status) << name;
      EXPECT_STREQ(r.message, "no input file\n") << name;
    }
    if (c.action != Action::Run)
      continue;
    EXPECT_EQ(r.extra, c.extra) << name;
    EXPECT_EQ(r.infile, c.infile) << name;
    EXPECT_EQ(r.outfile, c.outfile) << name;
    EXPECT_EQ(r.timing, c.timing) << name;
  }
}

// The environment's text goes in as one piece, its double blank kept, and the command line's
// options follow it.
TEST(BatchOptions, EnvironmentOptionsComeFirstAndUnsplit) {
  BatchRequest r = parse({"--vanilla", "s.Vek"}, "--no-save  --quiet");
  EXPECT_EQ(r.extra, " --no-save  --quiet --vanilla");
  // An empty variable counts as an unset one and leaves no lone blank.
  EXPECT_EQ(parse({"s.Vek"}, "").extra, "");
}

TEST(BatchOptions, Bounds) {
  // With the leading blank this makes 9999 characters, the most that is accepted; one more is
  // refused below.
  std::string env9998(9998, 'e');
  BatchRequest accepted = parse({"s"}, env9998.c_str());
  EXPECT_EQ(accepted.action, Action::Run);
  EXPECT_EQ(accepted.extra.size(), 9999u);
  std::string env9999(9999, 'e');
  BatchRequest refused = parse({"-h"}, env9999.c_str());  // checked before the options
  EXPECT_EQ(refused.action, Action::Fail);
  EXPECT_EQ(refused.status, 27);
  EXPECT_STREQ(refused.message, "command line too long\n");

  // Each option is checked against what was collected before it, without its blank.
  std::string fill = "-" + std::string(9899, 'o');  // " " + 9900 characters collected
  // Nothing is collected yet, so 0 + 9900 just fits.
  EXPECT_EQ(parse({"-" + std::string(9899, 'o'), "s"}).action, Action::Run);
  // The blank before fill now counts: 9901 collected and 1 for "-" make 9902, past the bound of
  // 9900.
  EXPECT_EQ(parse({fill, "-", "s"}).status, 27);
  // Only an argument of exactly two dashes ends the options; 9900 of them are an ordinary option.
  EXPECT_EQ(parse({std::string(9900, '-'), "s"}).action, Action::Run);
  // 9901 characters fail even as the first option.
  EXPECT_EQ(parse({"-" + std::string(9900, 'o'), "s"}).status, 27);
}

}  // namespace
