// The report for a tool that PATH does not hold.
#include "tool_provider.h"

#include <gtest/gtest.h>

namespace {

// A second copy of the wording in tool_not_found_message: the two must change together.
constexpr const char *kWhere =
    "not found in the absolute folders of PATH (tools are never taken from the current folder "
    "or a relative entry such as \".\")\n";

TEST(ToolProvider, NamesTheToolWhereItWasLookedForAndWhatProvidesIt) {
  struct Case {
    const char *program;
    std::string provided;  ///< the second line; "" for none
  };
  // "SH.EXE" expects the table's spelling in the second line, "sh is ...". "shx" shows that a name
  // which merely begins like a tool does not match, and ".exe" and "" that an empty name finds
  // none.
  const Case cases[] = {
      {"sh",
       "sh is a POSIX shell, such as the one of MSYS2 (in its usr\\bin folder): put the "
       "folder that holds sh.exe on PATH\n"},
      {"perl",
       "perl is a Perl, such as Strawberry Perl or the one of MSYS2: put the folder that "
       "holds perl.exe on PATH\n"},
      {"texify.exe",
       "texify is the LaTeX driver of a TeX distribution, such as MiKTeX: put the "
       "folder that holds texify.exe on PATH\n"},
      {"winpty.exe",
       "winpty is the console bridge of MSYS2 and Git for Windows: put the folder "
       "that holds winpty.exe on PATH\n"},
      {"SH.EXE",
       "sh is a POSIX shell, such as the one of MSYS2 (in its usr\\bin folder): put the "
       "folder that holds sh.exe on PATH\n"},
      {"make", ""},
      {"shx", ""},
      {".exe", ""},
      {"", ""},
  };
  // The first line quotes the program as the caller wrote it, so "SH.EXE" keeps its capitals and
  // its ending there.
  for (const auto &c : cases)
    EXPECT_EQ(tool_not_found_message(c.program),
              "unable to run \"" + std::string(c.program) + "\": " + kWhere + c.provided)
        << c.program;
}

}  // namespace
