/*
 * Finds the command word among Vek's arguments and turns the start-up options before it into
 * environment entries. The index from find_cmdarg is the cmdarg of startup_entries.
 */
#include "startup_options.h"

#include <array>
#include <cstring>

namespace {

struct StartupOption {
  std::string_view option;
  std::array<std::string_view, 4> entries;  // unused places stay empty
};

constexpr std::array<StartupOption, 4> kStartupOptions = {{
    {"--no-init-file", {"VEK_PROFILE_USER=\r"}},
    {"--no-site-file", {"VEK_PROFILE=\r"}},
    {"--no-environ", {"VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r"}},
    {"--vanilla",
     {"VEK_PROFILE_USER=\r", "VEK_PROFILE=\r", "VEK_ENVIRON=\r", "VEK_ENVIRON_USER=\r"}},
}};

}  // namespace

int find_cmdarg(int argc, char **argv) {
  if (argc < 2)
    return 0;
  if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)
    return 1;
  // For "--vanilla CMD make" this gives 3. With "CMD" last, the index equals argc.
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "CMD") == 0)
      return i + 1;
  return 0;
}

std::vector<std::string_view> startup_entries(int cmdarg, char **argv) {
  std::vector<std::string_view> entries;
  // 0 is no "CMD", 1 is help, and 2 means "CMD" comes first, with no options before it.
  if (cmdarg <= 2)
    return entries;
  for (int i = 1; i < cmdarg - 1; i++)
    for (const auto &row : kStartupOptions)
      if (row.option == argv[i])
        for (auto entry : row.entries)
          if (!entry.empty())
            entries.push_back(entry);
  return entries;
}
