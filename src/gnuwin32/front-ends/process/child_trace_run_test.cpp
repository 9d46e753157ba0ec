// The trace and the dry run on every route of the launchers, in copies of an
// installed tree: the line shown is the line the child receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_test_tree.h"
#include "text.h"
#include "trees.h"

namespace {

using Args = std::vector<std::string>;

struct Route {
  const char *what;
  Args args;
  bool vekfe = false;  ///< started as the architecture dispatcher at the top of bin
};

const Route kRoutes[] = {
    {"hand-off", {"--vanilla", "my file.txt", "a\"b & echo x"}},
    {"hand-off without arguments", {}},
    {"nextArg template", {"CMD", "INSTALL", "p", "q r"}},
    {"blank template", {"CMD", "REMOVE", "p"}},
    {"template without arguments", {"CMD", "check"}},
    {"opener", {"CMD", "open", "f.txt"}},
    {"tool on PATH", {"CMD", "texify", "doc.tex"}},
    {"script tool", {"CMD", "config"}},
    {"command word", {"CMD", "make", "-j4"}},
    {"batch mode", {"CMD", "BATCH", "--vanilla", "s.Vek"}},
    {"architecture dispatcher", {"--vanilla", "x y"}, true},
};

// The line the trace shows is the line the child receives; dry, nothing starts.
TEST(Trace, ShowsTheLineThatRunsAndTheDryRunStartsNothing) {
  for (const auto &route : kRoutes) {
    CommandTree tree;
    write_file(tree.root + L"\\s.Vek", "show hi\n");
    std::wstring program = tree.program(L"Vek.exe");
    if (route.vekfe) {
      copy_file(recorder_exe(), tree.program(L"Vek.exe"));
      program = tree.home + L"\\bin\\Vek.exe";
    }
    RunOptions debug = tree.options({{L"VEK_FE_DEBUG", L"1"}});
    debug.cwd = tree.root;
    RunResult traced = run(program, route.args, debug);
    EXPECT_EQ(traced.status, 0u) << route.what << traced.err;
    std::vector<std::string> lines = traced_lines(traced.err);
    ASSERT_EQ(lines.size(), 1u) << route.what << traced.err;
    EXPECT_EQ(lines[0], tree.only().cmdline) << route.what;
    EXPECT_NE(traced.err.find(": home " + tree.h + ": "), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find(": start directly, in a job"), std::string::npos) << traced.err;

    remove_tree(tree.record);
    remove_tree(tree.root + L"\\s.Vekout");
    RunOptions dry = tree.options({{L"VEK_FE_DRYRUN", L"1"}});
    dry.cwd = tree.root;
    RunResult dryRun = run(program, route.args, dry);
    EXPECT_EQ(dryRun.status, 0u) << route.what;
    EXPECT_EQ(traced_lines(dryRun.err), lines) << route.what;
    EXPECT_NE(dryRun.err.find("nothing started"), std::string::npos) << dryRun.err;
    EXPECT_TRUE(tree.records().empty()) << route.what;
    EXPECT_FALSE(file_exists(tree.root + L"\\s.Vekout")) << route.what;

    // Unset, not a word of it.
    RunOptions plain = tree.options();
    plain.cwd = tree.root;
    RunResult quiet = run(program, route.args, plain);
    EXPECT_EQ(quiet.err, "") << route.what;
  }
}

// A job that sets a switch to 0 (or false, no, off, empty) to turn it off
// gets the run, and not a word of trace.
TEST(Trace, ValuesThatMeanOff) {
  CommandTree tree;
  for (const wchar_t *variable : {L"VEK_FE_DRYRUN", L"VEK_FE_DEBUG"})
    for (const wchar_t *value : {L"0", L"false", L"No", L"OFF", L"", L"0 "}) {
      remove_tree(tree.record);
      RunResult r = tree.vek({"CMD", "make", "x"}, {{variable, value}});
      EXPECT_EQ(r.status, 0u) << narrow(variable) << "=" << narrow(value);
      EXPECT_EQ(r.err, "") << narrow(variable) << "=" << narrow(value);
      EXPECT_EQ(tree.records().size(), 1u) << narrow(variable) << "=" << narrow(value);
    }
  remove_tree(tree.record);
  RunResult dry = tree.vek({"CMD", "make", "x"}, {{L"VEK_FE_DRYRUN", L"yes"}});
  EXPECT_NE(dry.err.find("nothing started"), std::string::npos) << dry.err;
  EXPECT_TRUE(tree.records().empty());
}

TEST(Trace, NamesTheInterpreterForWhatOnlyItCanRun) {
  CommandTree tree;
  RunResult r = tree.vek({"CMD", "tool", "x"}, {{L"VEK_FE_DRYRUN", L"1"}});
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.err.find(": program " + narrow(tree.tools) +
                       "\\tool.bat (found on PATH, run by "
                       "the command interpreter)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": line \"\"" + narrow(tree.tools) + "\\tool.bat\" \"x\"\"\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(": start through the command interpreter"), std::string::npos) << r.err;
}

}  // namespace
