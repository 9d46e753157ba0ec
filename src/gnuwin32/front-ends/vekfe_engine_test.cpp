#include "vekfe_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(VekfeEngine, LoadedByTheScriptRunnerAndByTheMainProgramWithoutCmd) {
  struct {
    bool script;
    int cmdarg;
    std::vector<const char *> args;  // the argument vector after the program name
    bool loads;
  } cases[] = {
      {false, 1, {}, true},
      {false, 1, {"--vanilla"}, true},
      {false, 1, {"CMD", "open", "x"}, false},
      {false, 1, {"-e", "show x", "CMD"}, false},  // anywhere among the passed-on ones
      {false, 1, {"cmd", "open"}, true},           // case matters, as for Ctrl-C
      {false, 3, {"--arch", "CMD", "x"}, true},    // the architecture, not passed on
      {true, 1, {"CMD", "x"}, true},
  };
  for (const auto &c : cases) {
    std::vector<char *> argv{const_cast<char *>("Vek.exe")};
    for (const char *a : c.args)
      argv.push_back(const_cast<char *>(a));
    EXPECT_EQ(fe_target_loads_engine(c.script, c.cmdarg, int(argv.size()), argv.data()), c.loads)
        << c.args.size() << " arguments, first " << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(VekfeEngine, LibrariesOfTheArchitectureFolderAndTheReport) {
  EXPECT_EQ(engine_library_paths("C:\\Vek Home", "x64"),
            (std::vector<std::string>{"C:\\Vek Home\\bin\\x64\\Vek.dll",
                                      "C:\\Vek Home\\bin\\x64\\Vekgraphapp.dll"}));
  EXPECT_EQ(engine_missing_message("C:\\V\\bin\\x64\\Vek.exe", {"C:\\V\\bin\\x64\\Vek.dll"}),
            "the engine library C:\\V\\bin\\x64\\Vek.dll is missing\n"
            "C:\\V\\bin\\x64\\Vek.exe cannot run without it: this installation is incomplete\n"
            "repair or reinstall Vek: run its installer again, or unpack its ZIP again\n");
  std::string both = engine_missing_message("T", {"C:\\V\\bin\\x64\\Vek.dll",
                                                  "C:\\V\\bin\\x64\\Vekgraphapp.dll"});
  EXPECT_TRUE(
      both.starts_with("the engine library C:\\V\\bin\\x64\\Vek.dll is missing\n"
                       "the engine library C:\\V\\bin\\x64\\Vekgraphapp.dll is missing\n"
                       "T cannot run without them:"))
      << both;
}

}  // namespace
