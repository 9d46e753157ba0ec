// The architecture dispatcher's choices and its command line, called directly.
#include "vekfe_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// An argument vector whose strings live as long as it does.
struct Args {
  std::vector<std::string> texts;
  std::vector<char *> pointers;
  // The pointers aim into texts, so texts is filled first and must not change afterwards. Use an
  // Args where it was built: a copy would still point into the original's strings.
  Args(std::initializer_list<std::string> list) : texts(list) {
    for (auto &t : texts)
      pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  // Counts the strings only, not the null pointer that ends the vector.
  int argc() const { return static_cast<int>(texts.size()); }
  char **argv() { return pointers.data(); }
};

struct FeLine {
  std::string text;
};

/// The dispatcher's child rendered: its line in the command interpreter's
/// form; nullopt past the bound.
std::optional<FeLine> build_fe_line(std::string_view home, std::string_view arch, bool script,
                                    int cmdarg, int argc, char **argv) {
  // Joins the two steps under test: fe_child describes the program and its arguments, render_child
  // quotes them and applies the bound.
  std::optional<ChildLine> line = render_child(fe_child(home, arch, script, cmdarg, argc, argv));
  if (!line)
    return std::nullopt;
  return FeLine{line->forInterpreter};
}

// Each row gives the arguments, the value of VEK_ARCH (null when unset) and the expected result.
// The index is 3 whenever "--arch" comes first, even without a value, and 1 otherwise.
TEST(FeOptions, FirstArgumentAndVekArch) {
  struct {
    Args args;
    const char *vekArch;
    FeAction action;
    std::string arch;
    int cmdarg;
  } cases[] = {
      {{"Vek"}, nullptr, FeAction::Run, "x64", 1},
      {{"Vek", "--help"}, "/i386", FeAction::Usage, "x64", 1},
      {{"Vek", "--help", "more"}, nullptr, FeAction::Usage, "x64", 1},
      {{"Vek", "--arch"}, nullptr, FeAction::Usage, "x64", 3},
      {{"Vek", "--arch", "32", "a"}, "/x64", FeAction::Run, "i386", 3},
      {{"Vek", "--arch", "64"}, "/i386", FeAction::Run, "x64", 3},
      {{"Vek", "--arch", "x64"}, nullptr, FeAction::Run, "x64", 3},
      {{"Vek", "--arch", "i386"}, nullptr, FeAction::Run, "i386", 3},
      {{"Vek", "--arch", "amd64"}, nullptr, FeAction::BadArch, "x64", 3},
      {{"Vek", "--arch", ""}, nullptr, FeAction::BadArch, "x64", 3},
      // Cut to nine characters before it is compared.
      {{"Vek", "--arch", "i386i386i"}, nullptr, FeAction::BadArch, "x64", 3},
      {{"Vek", "--arch=x64"}, "/i386", FeAction::Run, "i386", 1},
      {{"Vek", "a", "--arch", "32"}, nullptr, FeAction::Run, "x64", 1},
      {{"Vek", "--ARCH", "32"}, nullptr, FeAction::Run, "x64", 1},
      {{"Vek", "x"}, "/x64", FeAction::Run, "x64", 1},
      {{"Vek", "x"}, "/i386", FeAction::Run, "i386", 1},
      // The first character is dropped only when it is a separator.
      {{"Vek", "x"}, "x64", FeAction::Run, "x64", 1},
      {{"Vek", "x"}, "\\i386", FeAction::Run, "i386", 1},
      {{"Vek", "x"}, "a", FeAction::Run, "a", 1},
      // A leading blank is dropped too (one only), and is no separator.
      {{"Vek", "x"}, " x64", FeAction::Run, "x64", 1},
      {{"Vek", "x"}, " i386", FeAction::Run, "i386", 1},
      {{"Vek", "x"}, "  x64", FeAction::Run, " x64", 1},
      {{"Vek", "x"}, "/ x64", FeAction::Run, " x64", 1},
      {{"Vek", "x"}, " /x64", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "", FeAction::Run, "x64", 1},
      {{"Vek", "x"}, "/abcdefghijkl", FeAction::Run, "abcdefghi", 1},
      {{"Vek", "x"}, "abcdefghijkl", FeAction::Run, "abcdefghi", 1},
      {{"Vek", "x"}, "/amd64", FeAction::Run, "amd64", 1},
      // Nothing left, the folder itself or its parent, or a path: refused.
      {{"Vek", "x"}, "/", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "\\", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "/.", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, ".", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "/..", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "..", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "//x64", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "x64/", FeAction::BadVekArch, "", 1},
      {{"Vek", "x"}, "/..\\..\\zz", FeAction::BadVekArch, "", 1},
      // A separator past the nine characters kept is still a path.
      {{"Vek", "x"}, "/abcdefghijk/", FeAction::BadVekArch, "", 1},
      // VEK_ARCH is not read after --arch.
      {{"Vek", "--arch", "x64"}, "/", FeAction::Run, "x64", 3},
  };
  for (auto &c : cases) {
    FeOptions got = parse_fe_options(c.args.argc(), c.args.argv(), c.vekArch);
    std::string label = c.args.texts.size() > 1 ? c.args.texts[1] : "(none)";
    label += c.args.texts.size() > 2 ? " " + c.args.texts[2] : "";
    label += std::string(" VEK_ARCH=") + (c.vekArch ? c.vekArch : "(unset)");
    EXPECT_EQ(got.action, c.action) << label;
    // The architecture counts only when a program is to be run, so the arch column of the other
    // rows is not compared.
    if (got.action == FeAction::Run) {
      EXPECT_EQ(got.arch, c.arch) << label;
    }
    EXPECT_EQ(got.cmdarg, c.cmdarg) << label;
  }
}

// Only the end of the name counts: "myVekscript" is the script runner, while a folder called
// Vekscript, a trailing blank or another extension does not make one.
TEST(FeTarget, ScriptRunnerByNameSuffixIgnoringCase) {
  struct {
    const char *name;
    bool script;
  } cases[] = {
      {"Vekscript.exe", true},
      {"VEKSCRIPT.EXE", true},
      {"vekscript", true},
      {"C:\\Vek\\bin\\Vekscript.exe", true},
      {"C:/Vek/bin/VekScript", true},
      {"myVekscript", true},
      {"Vek.exe", false},
      {"Vek", false},
      {"Vekscript.bat", false},
      {"Vekscript.exe ", false},
      {"script.exe", false},
      {"", false},
      {"C:\\Vekscript\\Vek.exe", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(names_script_runner(c.name), c.script) << c.name;
}

TEST(FeTarget, ProgramPathBelowTheArchitectureFolder) {
  EXPECT_EQ(fe_program_path("C:\\Vek", "x64", false), "C:\\Vek\\bin\\x64\\Vek.exe");
  EXPECT_EQ(fe_program_path("C:\\Vek", "i386", true), "C:\\Vek\\bin\\i386\\Vekscript.exe");
}

TEST(FeTarget, AMissingArchitectureNamesWhatTheHomeHas) {
  struct Case {
    // Listed in the message in the order given here, with a comma between names.
    std::vector<std::string> installed;
    bool script;
    const char *has;
  };
  const Case cases[] = {
      {{"x64"}, false, "installed in this home: x64\n"},
      {{"arm64", "x64"}, true, "installed in this home: arm64, x64\n"},
      {{}, false, "no architecture folder of this home's bin holds Vek.exe\n"},
      {{}, true, "no architecture folder of this home's bin holds Vekscript.exe\n"},
  };
  // The second argument is put into the text as it stands, so the caller decides whether it names
  // the folder or the program in it.
  for (const auto &c : cases)
    EXPECT_EQ(arch_not_installed_message("i386", "C:\\Vek\\bin\\i386", c.installed, c.script),
              std::string("architecture i386 is not installed in this home: "
                          "C:\\Vek\\bin\\i386 is missing\n") +
                  c.has);
}

TEST(FeLine, Form) {
  Args plain{"Vek", "--vanilla", "my file", ""};
  // The last three quotes are the empty argument's own pair and the outer closing quote; an empty
  // argument must not vanish from the line.
  auto line = build_fe_line("C:\\Vek", "x64", false, 1, plain.argc(), plain.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "\"\"C:\\Vek\\bin\\x64\\Vek.exe\" \"--vanilla\" \"my file\" \"\"\"");

  Args script{"Vekscript", "--arch", "64", "script.Vek"};
  // Index 3 skips the program name, "--arch" and "64", so the dispatcher's own option does not
  // reach the child.
  line = build_fe_line("C:\\Vek", "x64", true, 3, script.argc(), script.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "\"\"C:\\Vek\\bin\\x64\\Vekscript.exe\" \"script.Vek\"\"");

  Args none{"Vek"};
  // argc equals the index, so no argument is passed on, yet the outer closing quote must still be
  // there.
  line = build_fe_line("C:\\Vek", "i386", false, 1, none.argc(), none.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "\"\"C:\\Vek\\bin\\i386\\Vek.exe\"\"");
}

TEST(FeLine, ArgumentsAreQuotedForTheChildsSplitting) {
  // An inner quote gets a backslash, and a trailing backslash is doubled so that it does not
  // escape the closing quote. Blanks, "&" and "%" stay as they are inside the quotes.
  Args args{"Vek", "a\"b", "trail\\", "x & y", "%PATH%"};
  auto line = build_fe_line("H", "x64", false, 1, args.argc(), args.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text,
            "\"\"H\\bin\\x64\\Vek.exe\" \"a\\\"b\" \"trail\\\\\" \"x & y\" \"%PATH%\"\"");
}

TEST(FeLine, FinishedLineHoldsAtMost9999Characters) {
  // ""H\bin\x64\Vek.exe" is 20 characters; each argument adds a blank and its
  // two quotes; the closing quote adds one more.
  const std::size_t head = 20;
  // Takes off the head, the argument's blank and two quotes, and the outer closing quote: 9999 -
  // 20 - 3 - 1 = 9975 letters.
  std::string fits(kWholeLineLimit - head - 3 - 1, 'a');
  Args exact{"Vek", fits};
  auto line = build_fe_line("H", "x64", false, 1, exact.argc(), exact.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text.size(), 9999u);

  Args over{"Vek", fits + "a"};
  EXPECT_FALSE(build_fe_line("H", "x64", false, 1, over.argc(), over.argv()));

  // The argument itself fits; only the closing quote does not.
  Args closing{"Vek", fits.substr(1) + "\\"};  // a trailing backslash is doubled
  // 9974 letters and two backslashes make 9976 characters: 20 + 3 + 9976 is 9999, and the outer
  // closing quote brings the line to 10,000.
  EXPECT_FALSE(build_fe_line("H", "x64", false, 1, closing.argc(), closing.argv()));

  // Either argument would fit alone; together they need 20 + 2 * 5003 + 1 = 10,027 characters, so
  // the bound is on the sum.
  Args many{"Vek", std::string(5000, 'b'), std::string(5000, 'c')};
  EXPECT_FALSE(build_fe_line("H", "x64", false, 1, many.argc(), many.argv()));

  // The 19 are the three quotes around the path and the 16 characters of "\bin\x64\Vek.exe", which
  // leaves 9979 for the home.
  std::string longHome(kWholeLineLimit - 19 - 1, 'h');  // path and closing quote: 9,999
  Args none{"Vek"};
  line = build_fe_line(longHome, "x64", false, 1, none.argc(), none.argv());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text.size(), 9999u);
  // The bound holds for the program path too: with no arguments at all, one more letter in the
  // home is refused.
  EXPECT_FALSE(build_fe_line(longHome + "h", "x64", false, 1, none.argc(), none.argv()));
}

}  // namespace
