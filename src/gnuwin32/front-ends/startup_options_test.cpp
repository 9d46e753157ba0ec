// Where Vek finds its command word, and the entries its start-up options set.
#include "startup_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::string> args;  // after the program name
  // Index into argv, where the program name is 0: in "--vanilla CMD BATCH f" the command word
  // BATCH is at 3. 0 stands for no command word, and "CMD" alone gives 2, which equals argc.
  int cmdarg;
  std::vector<std::string_view> entries;
};

TEST(CommandWord, FoundAfterCmdOrAtALoneHelp) {
  // Order and repeats count, since the lists are compared element by element: "--vanilla
  // --no-environ" before CMD gives the two VEK_ENVIRON entries a second time.
  const std::vector<std::string_view> vanilla = {"VEK_PROFILE_USER=\r", "VEK_PROFILE=\r",
                                                 "VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r"};
  const Case cases[] = {
      {{}, 0, {}},
      {{"--vanilla", "script.txt"}, 0, {}},
      {{"VEKHOME"}, 0, {}},
      {{"-h"}, 1, {}},
      {{"--help"}, 1, {}},
      {{"-h", "x"}, 1, {}},
      {{"--help", "CMD", "build"}, 1, {}},
      {{"CMD"}, 2, {}},
      {{"CMD", "INSTALL", "pkg"}, 2, {}},
      {{"cmd", "build"}, 0, {}},
      {{"CMD", "--vanilla", "BATCH", "f"}, 2, {}},
      {{"--vanilla", "CMD", "BATCH", "f"}, 3, vanilla},
      {{"--quiet", "CMD", "build", "pkg"}, 3, {}},
      {{"--no-init-file", "--no-site-file", "CMD", "x"},
       4,
       {"VEK_PROFILE_USER=\r", "VEK_PROFILE=\r"}},
      {{"--no-environ", "CMD", "x"}, 3, {"VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r"}},
      {{"--vanilla", "--no-environ", "CMD", "check", "pkg"},
       4,
       {"VEK_PROFILE_USER=\r", "VEK_PROFILE=\r", "VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r",
        "VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r"}},
      {{"x", "CMD", "--vanilla"}, 3, {}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> storage = {"Vek"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    // The pointers aim into storage, so all the strings must be in it before the first pointer is
    // taken.
    std::vector<char *> argv;
    for (auto &s : storage)
      argv.push_back(s.data());
    // Ends the vector as main's own argv ends; argc leaves it out.
    argv.push_back(nullptr);
    int argc = int(storage.size());
    std::string shown = testing::PrintToString(c.args);
    // The index found here also feeds startup_entries. At 0 no entry is expected, even for
    // "--vanilla script.txt".
    int cmdarg = find_cmdarg(argc, argv.data());
    EXPECT_EQ(cmdarg, c.cmdarg) << shown;
    EXPECT_EQ(startup_entries(cmdarg, argv.data()), c.entries) << shown;
  }
}

}  // namespace
