// The stand-in engine's line editor at a real console (a tmux pane), as
// Vekterm's user meets it: editing within the line, recalling earlier lines,
// and the answers to what a newcomer types first.
#include <windows.h>

#include <gtest/gtest.h>

#include "tmux_pane.h"
#include "trees.h"

namespace {

constexpr char kBanner[] =
    "This is the stand-in engine of this repository. Type help for its statements.";

// The Home and End keys as xterm sends them. tmux sends its own Home and End
// as ESC [ 1 ~ and ESC [ 4 ~, which Wine's console does not know.
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";

/// The pane's last line that shows anything: the line being typed.
std::string lastLine(const std::string &pane) {
  std::string text = pane;
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  auto start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

class StandinConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = TmuxPane::unavailable())
      GTEST_SKIP() << *why;
    pane_.emplace(scratch_dir());
    ASSERT_TRUE(pane_->start(tree_home(Home::Plain) + L"\\bin\\x64\\Vekterm.exe", {}))
        << "tmux did not start";
    ASSERT_TRUE(pane_->wait_for(std::string(kBanner) + "\n>")) << pane_->text();
  }

  /// Waits until the line being typed reads line (after the prompt) with the
  /// cursor in column.
  void expectLine(const std::string &line, int column) {
    bool shown = false;
    for (int i = 0; i < 100 && !shown; i++, Sleep(100))
      shown = lastLine(pane_->text()) == "> " + line;
    EXPECT_TRUE(shown) << pane_->text();
    EXPECT_TRUE(pane_->wait_for_column(column)) << "cursor in " << pane_->cursor_column();
  }

  /// Ends the run with quit and returns its status as the console saw it.
  std::string quit(int status) {
    pane_->type("quit " + std::to_string(status));
    return pane_->notes()["status"];
  }

  std::optional<TmuxPane> pane_;
};

TEST_F(StandinConsole, LeftRightHomeEndAndDeleteEditWithinTheLine) {
  pane_->keys("shoe hello wrld?");
  expectLine("shoe hello wrld?", 18);
  pane_->keys(kHome);
  expectLine("shoe hello wrld?", 2);
  pane_->press("Right Right Right Delete");
  pane_->keys("w");
  expectLine("show hello wrld?", 6);
  pane_->keys(kEnd);
  pane_->press("BSpace");
  pane_->keys("!");
  pane_->press("Left Left Left Left");
  pane_->keys("o");
  expectLine("show hello world!", 15);
  pane_->press("Enter");  // wherever the cursor stands, the whole line goes
  ASSERT_TRUE(pane_->wait_for("> show hello world!\nhello world!\n>")) << pane_->text();

  // Ctrl-A and Ctrl-E are Home and End too, and a character beyond ASCII is
  // one step. Wine's console counts a wide character as one cell but the
  // terminal shows two columns, so the pane shows such a line askew once the
  // cursor has moved over it: only the line taken is checked.
  pane_->keys("how \xe6\x97\xa5\xe6\x9c\xac");
  pane_->press("C-a");
  pane_->keys("s");
  pane_->press("C-e Left");
  pane_->keys("x");
  pane_->press("Enter");
  ASSERT_TRUE(pane_->wait_for("\n\xe6\x97\xa5x\xe6\x9c\xac\n>")) << pane_->text();
  EXPECT_EQ(quit(3), "3") << pane_->text();
}

// A line longer than the pane wraps, and typed at the bottom it scrolls the
// buffer: Home still finds its start.
TEST_F(StandinConsole, ALongLineAtTheBottomStaysEditable) {
  std::string enters;
  for (int i = 0; i < 40; i++)
    enters += " Enter";
  pane_->press(enters);
  const std::string as(170, 'a');
  pane_->keys("how " + as);
  ASSERT_TRUE(pane_->wait_for(std::string(20, 'a') + "\n")) << pane_->text();
  pane_->keys(kHome);
  pane_->keys("s");
  EXPECT_TRUE(pane_->wait_for_column(3)) << "cursor in " << pane_->cursor_column();
  pane_->press("Enter");
  EXPECT_TRUE(pane_->wait_for("\n" + std::string(150, 'a') + "\n" + std::string(20, 'a') + "\n>"))
      << pane_->text();
  EXPECT_EQ(quit(2), "2") << pane_->text();
}

TEST_F(StandinConsole, UpAndDownRecallEarlierLines) {
  pane_->type("show one");
  pane_->type("show two");
  ASSERT_TRUE(pane_->wait_for("\ntwo\n>")) << pane_->text();
  pane_->keys("show draft");
  pane_->press("Up");
  expectLine("show two", 10);
  pane_->press("Up");
  expectLine("show one", 10);
  pane_->press("Up");  // nothing older: stays
  expectLine("show one", 10);
  pane_->press("Down");
  expectLine("show two", 10);
  pane_->press("Down");  // past the newest: the line being typed comes back
  expectLine("show draft", 12);
  pane_->press("Up Up Enter");
  ASSERT_TRUE(pane_->wait_for("> show one\none\n>")) << pane_->text();
  pane_->press("Up");  // the line just run is the newest now
  expectLine("show one", 10);
  pane_->press("C-c");
  EXPECT_EQ(quit(0), "0") << pane_->text();
}

// What a newcomer types first gets an answer that says what to do; none of it
// ends the session.
TEST_F(StandinConsole, ExitEnvAndUnknownStatementsPointTheWay) {
  struct Case {
    const char *typed;
    const char *answer;
  };
  const Case cases[] = {
      {"exit",
       "Error: 'exit' is not a statement here: quit ends the run (quit N ends it with "
       "status N)"},
      {"q()", "Error: 'q()' is not a statement here: quit ends the run"},
      {"env", "Error: env needs the name of an environment variable: env NAME"},
      {"1+1", "Error: unknown statement: 1+1 (help lists the statements)"},
  };
  for (const auto &c : cases) {
    pane_->type(c.typed);
    EXPECT_TRUE(pane_->wait_for(std::string("> ") + c.typed + "\n" + c.answer)) << pane_->text();
  }
  EXPECT_EQ(quit(4), "4") << pane_->text();
}

}  // namespace
