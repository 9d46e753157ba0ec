// The model of the interpreter's reading of a line, held to known lines.
#include "interpreter_model.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(OuterQuotes, RemovedAsTheInterpreterRemovesThem) {
  const std::pair<const char *, const char *> cases[] = {
      {"\"\"C:\\Vek/bin/x64/Vekterm.exe\" \"a\"\"", "\"C:\\Vek/bin/x64/Vekterm.exe\" \"a\""},
      {"\"\"C:\\Vek/bin/x64/Vekterm.exe\"", "\"C:\\Vek/bin/x64/Vekterm.exe"},
      {"\"make \"-j4\"\"", "make \"-j4\""},
      {"\"make", "make"},
      {"\"C:\\Vek/bin/x64/Vekterm.exe\" --help", "C:\\Vek/bin/x64/Vekterm.exe --help"},
      // one pair around a name with a blank: kept
      {"\"C:\\Vek Home/Vekterm.exe\" --help", "\"C:\\Vek Home/Vekterm.exe\" --help"},
      // ... unless the name holds a special character
      {"\"C:\\R&D Vek/x.exe\" a", "C:\\R&D Vek/x.exe a"},
      {"plain line", "plain line"},
  };
  for (const auto &[line, inner] : cases)
    EXPECT_EQ(interpreter_strip_outer_quotes(line), inner) << line;
}

}  // namespace
