// The renderer: the lines each kind of child gets, and the bounds that hold
// them, at the last character that fits and the first that does not.
#include "child_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leaves interpreterForm, closeWithoutArgs and bound at their defaults, so a case states only
// where it departs from them.
Child installed(std::string fixed, std::vector<std::string> args, std::string separator = " ") {
  Child c;
  c.program = "H/bin/x64/Vekterm.exe";
  c.fixed = std::move(fixed);
  c.args = std::move(args);
  c.separator = std::move(separator);
  return c;
}

// Each child is rendered once and both results are compared: the interpreter's form wraps the
// whole line in one more pair of quotes, while the direct form has just the program's and
// arguments' own.
TEST(RenderChild, LinesInTheInterpretersFormAndWithoutIt) {
  struct Case {
    Child child;
    const char *text;
    const char *direct;
  };
  Child noArgs = installed("", {});
  // Same fixed text as a later case that leaves closeWithoutArgs unset: only the flag adds the
  // final quote when there are no arguments, and the direct line is the same for both.
  Child closed = installed(" -e x --args ", {}, "nextArg");
  closed.closeWithoutArgs = true;
  Child word;
  word.program = "make";
  word.quoteProgram = false;
  word.search = ProgramSearch::CommandWord;
  word.args = {"-j4"};
  // With interpreterForm off there is no outer quote to add, so both texts must be equal.
  Child batch = installed(" -f \"s.Vek\" --restore --save --vanilla", {});
  batch.interpreterForm = false;
  batch.bound = LineBound::ProgramAndFixedText;
  const Case cases[] = {
      {installed("", {"--vanilla", "my file.txt", ""}),
       "\"\"H/bin/x64/Vekterm.exe\" \"--vanilla\" \"my file.txt\" \"\"\"",
       "\"H/bin/x64/Vekterm.exe\" \"--vanilla\" \"my file.txt\" \"\""},
      // The hand-off without arguments has no closing quote for the
      // interpreter; started directly, the program's own quotes are closed.
      {noArgs, "\"\"H/bin/x64/Vekterm.exe\"", "\"H/bin/x64/Vekterm.exe\""},
      {installed(" -e x --args ", {}), "\"\"H/bin/x64/Vekterm.exe\" -e x --args ",
       "\"H/bin/x64/Vekterm.exe\" -e x --args "},
      {closed, "\"\"H/bin/x64/Vekterm.exe\" -e x --args \"",
       "\"H/bin/x64/Vekterm.exe\" -e x --args "},
      {installed(" -e x --args ", {"a b", "c"}, "nextArg"),
       "\"\"H/bin/x64/Vekterm.exe\" -e x --args nextArg\"a b\"nextArg\"c\"\"",
       "\"H/bin/x64/Vekterm.exe\" -e x --args nextArg\"a b\"nextArg\"c\""},
      {word, "\"make \"-j4\"\"", "make \"-j4\""},
      {batch, "\"H/bin/x64/Vekterm.exe\" -f \"s.Vek\" --restore --save --vanilla",
       "\"H/bin/x64/Vekterm.exe\" -f \"s.Vek\" --restore --save --vanilla"},
  };
  for (const auto &c : cases) {
    auto line = render_child(c.child);
    // A refused line is an empty result, so the test has to stop here before the lines below
    // dereference it.
    ASSERT_TRUE(line) << c.text;
    EXPECT_EQ(line->forInterpreter, c.text);
    EXPECT_EQ(line->forProgram, c.direct);
  }
}

// "make then a blank and the quoted argument: the line before the closing
// quote may hold 9,900 characters.
TEST(RenderChild, DispatcherBoundIsCheckedForEachArgument) {
  Child c;
  c.program = "make";
  c.quoteProgram = false;
  std::size_t head = std::string("\"make ").size();
  // The 2 is the argument's own quotes: 6 for the head, 2 and 9892 x's make exactly 9900, and the
  // closing quote, which the bound leaves out, brings the size to 9901.
  c.args = {std::string(9900 - head - 2, 'x')};
  ASSERT_TRUE(render_child(c));
  EXPECT_EQ(render_child(c)->forInterpreter.size(), 9901u);
  c.args = {std::string(9900 - head - 1, 'x')};
  EXPECT_FALSE(render_child(c));
  // The 4 is the first argument with its quotes and the blank after it; the + 1 takes the sum to
  // 9901, one too many, though the second argument alone would fit.
  c.args = {"a", std::string(9900 - head - 2 - 4 + 1, 'x')};
  EXPECT_FALSE(render_child(c)) << "an earlier argument counts too";
  c.program = std::string(10000, 'p');
  c.args = {};
  EXPECT_FALSE(render_child(c)) << "a start that does not fit the buffer";
}

TEST(RenderChild, WholeLineBoundOfTheArchitectureDispatcher) {
  Child c;
  c.program = "C:\\V\\bin\\x64\\Vek.exe";
  c.bound = LineBound::WholeLine;
  c.closeWithoutArgs = true;
  // The interpreter's opening quote and the program's two quotes, around a path of 20 characters:
  // 23.
  std::size_t head = 2 + c.program.size() + 1;
  // Taken off in turn are the blank, the argument's quotes and the closing quote, which this bound
  // does count: 23 + 1 + 2 + 9972 + 1 = 9999.
  c.args = {std::string(9999 - head - 1 - 2 - 1, 'a')};
  auto exact = render_child(c);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->forInterpreter.size(), 9999u);
  c.args[0] += 'a';
  EXPECT_FALSE(render_child(c));
}

TEST(RenderChild, WholeLineBoundOfBatchMode) {
  Child c;
  c.program = "H/bin/x64/Vekterm.exe";
  c.interpreterForm = false;
  c.bound = LineBound::ProgramAndFixedText;
  // The 2 is the program's quotes: 21 + 2 + 9976 = 9999, with no outer quotes to count.
  c.fixed = std::string(9999 - c.program.size() - 2, 'o');
  EXPECT_TRUE(render_child(c));
  c.fixed += 'o';
  EXPECT_FALSE(render_child(c));
}

TEST(RenderChild, UnboundedLinesTakeAnyLength) {
  Child c;
  c.program = "winpty.exe";
  c.bound = LineBound::Unbounded;
  // Longer than both limits tested above, so either of them would refuse it.
  c.args = {std::string(20000, 'a')};
  ASSERT_TRUE(render_child(c));
  EXPECT_EQ(render_child(c)->forProgram, "\"winpty.exe\" \"" + std::string(20000, 'a') + "\"");
}

}  // namespace
