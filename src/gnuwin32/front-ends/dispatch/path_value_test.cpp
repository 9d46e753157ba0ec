// The commands' PATH, and a home whose ';' it cannot carry.
#include "path_value.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandsPath, TheArchitectureFolderFirst) {
  int asked = 0;
  auto none = [&]() -> std::optional<std::string> {
    asked++;
    return std::nullopt;
  };
  EXPECT_EQ(commands_path_value("D:\\Vek", "bin/x64", "D:\\Win", none), "D:\\Vek\\bin/x64;D:\\Win");
  EXPECT_EQ(commands_path_value("D:\\Vek", "bin/x64", "", none), "D:\\Vek\\bin/x64;");
  EXPECT_EQ(asked, 0) << "the short form is asked for only when the home holds a ';'";
}

TEST(CommandsPath, AHomeHoldingASemicolonGoesInShortForm) {
  struct Row {
    std::optional<std::string> shortForm;
    std::optional<std::string> path;
  } rows[] = {
      {"C:\\h\\SEMI_~1\\Vek", "C:\\h\\SEMI_~1\\Vek\\bin/x64;C:\\Win"},
      {std::nullopt, std::nullopt},              // short names off on its volume
      {"C:\\h\\semi;colon\\Vek", std::nullopt},  // the short form is the long one
  };
  for (const Row &row : rows)
    EXPECT_EQ(commands_path_value("C:\\h\\semi;colon\\Vek", "bin/x64", "C:\\Win",
                                  [&] { return row.shortForm; }),
              row.path);
}

}  // namespace
