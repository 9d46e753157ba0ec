// The front-ends at a real console: Wine gives one only inside a terminal, so
// these tests run the programs in a tmux pane (skipped without tmux), under
// conprobe, which notes the console's code pages before and after.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "frontend_testing.h"
#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

std::wstring program(const wchar_t *name) {
  return tree_home(Home::Plain) + L"\\bin\\x64\\" + name;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!unix_program_exists("/usr/bin/tmux"))
      GTEST_SKIP() << "tmux is not installed";
    auto wineRun = unix_path(build_root() + L"\\wine-run");
    auto conprobe = unix_path(test_bin() + L"\\conprobe.exe");
    if (!wineRun || !conprobe)
      GTEST_SKIP() << "not under Wine";
    wineRun_ = *wineRun;
    conprobe_ = *conprobe;
    dir_ = scratch_dir();
    // Windows process ids repeat across Wine prefixes: two build trees that
    // test at once must not share a tmux server.
    socket_ = "vektest-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount64());
  }
  void TearDown() override {
    if (!socket_.empty())
      run_unix_script("/usr/bin/tmux -L " + socket_ + " kill-server 2>/dev/null");
  }

  /// Starts program in a fresh pane with the environment variables given.
  void start(const std::wstring &prog, const std::vector<std::string> &args,
             const std::map<std::string, std::string> &env = {}) {
    std::string command = "env";
    for (const auto &[name, value] : env)
      command += " " + shell_quoted(name + "=" + value);
    command += " " + shell_quoted(wineRun_) + " " + shell_quoted(conprobe_) + " " +
               shell_quoted(narrow(dir_ + L"\\probe.txt")) + " " + shell_quoted(narrow(prog));
    for (const auto &a : args)
      command += " " + shell_quoted(a);
    command += "; sleep 120";
    auto status = run_unix_script("/usr/bin/tmux -L " + socket_ +
                                  " -f /dev/null new-session -d -s t -x 150 -y 40 " +
                                  shell_quoted(command));
    ASSERT_EQ(status, 0) << "tmux did not start";
  }

  std::string pane() {
    std::wstring file = dir_ + L"\\pane.txt";
    run_unix_script("/usr/bin/tmux -L " + socket_ + " capture-pane -p -t t > " +
                    shell_quoted(*unix_path(file)));
    return read_file(file);
  }

  /// The column of the pane's cursor, as tmux reports it; -1 when unknown.
  int cursorColumn() {
    std::wstring file = dir_ + L"\\cursor.txt";
    run_unix_script("/usr/bin/tmux -L " + socket_ + " display-message -p -t t '#{cursor_x}' > " +
                    shell_quoted(*unix_path(file)));
    std::string text = read_file(file);
    return text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ? -1
                                                                              : std::stoi(text);
  }

  /// Waits until the cursor stands at the start of a line (the line was taken).
  bool waitForLineStart(unsigned timeoutMs = 20000) {
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(100))
      if (cursorColumn() == 0)
        return true;
    return false;
  }

  /// Waits until the pane shows text; false after the timeout.
  bool waitForPane(const std::string &text, unsigned timeoutMs = 20000) {
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(200))
      if (pane().find(text) != std::string::npos)
        return true;
    return false;
  }

  /// Types text without ending the line.
  void keys(const std::string &text) {
    run_unix_script("/usr/bin/tmux -L " + socket_ + " send-keys -t t -l " + shell_quoted(text));
  }

  /// Presses one key, as tmux names it (C-c, BSpace, Enter).
  void press(const std::string &key) {
    run_unix_script("/usr/bin/tmux -L " + socket_ + " send-keys -t t " + key);
  }

  void type(const std::string &line) {
    run_unix_script("/usr/bin/tmux -L " + socket_ + " send-keys -t t -l " + shell_quoted(line) +
                    " && /usr/bin/tmux -L " + socket_ + " send-keys -t t Enter");
  }

  /// conprobe's notes once the program has ended: before, after, status.
  std::map<std::string, std::string> probe(unsigned timeoutMs = 30000) {
    std::wstring file = dir_ + L"\\probe.txt";
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(200)) {
      std::string text = read_file(file);
      if (text.find("status") == std::string::npos)
        continue;
      std::map<std::string, std::string> notes;
      size_t pos = 0;
      while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        auto blank = line.find(' ');
        notes[line.substr(0, blank)] = line.substr(blank + 1);
        pos = end == std::string::npos ? text.size() : end + 1;
      }
      return notes;
    }
    return {};
  }

  std::string trace() const { return narrow(dir_ + L"\\trace.txt"); }

  std::wstring dir_;
  std::string socket_, wineRun_, conprobe_;
};

TEST_F(Console, InteractiveSessionSwitchesAndRestoresCodePages) {
  start(program(L"Vekterm.exe"), {}, {{"VEK_STANDIN_TRACE", trace()}});
  ASSERT_TRUE(waitForPane(">")) << pane();  // the pane drops trailing blanks
  type("show J\xc3\xbcrgen \xe6\x97\xa5");
  EXPECT_TRUE(waitForPane("\nJ\xc3\xbcrgen \xe6\x97\xa5")) << pane();
  type("quit 3");
  auto notes = probe();
  ASSERT_FALSE(notes.empty()) << pane();
  EXPECT_EQ(notes["status"], "3");
  EXPECT_EQ(notes["after"], notes["before"]);
  EXPECT_NE(notes["before"], "65001 65001");
  const auto calls = read_trace(widen(trace()));
  const TraceCall *loop = find_call(calls, "Vekf_mainloop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->get("cp"), "65001");
  EXPECT_EQ(loop->get("outcp"), "65001");
  EXPECT_EQ(loop->get("title"), "Vekterm");
  EXPECT_EQ(loop->get("Vek_Interactive"), "1");
  EXPECT_NE(find_call(calls, "Vek_gl_tab_set"), nullptr);
}

TEST_F(Console, NonInteractiveRunLeavesTheTitleAlone) {
  start(program(L"Vekterm.exe"), {"-e", "quit 0"}, {{"VEK_STANDIN_TRACE", trace()}});
  auto notes = probe();
  ASSERT_FALSE(notes.empty()) << pane();
  EXPECT_EQ(notes["status"], "0");
  EXPECT_EQ(notes["after"], notes["before"]);
  const auto calls = read_trace(widen(trace()));
  const TraceCall *loop = find_call(calls, "Vekf_mainloop");
  ASSERT_NE(loop, nullptr);
  EXPECT_NE(loop->get("title"), "Vekterm");
  EXPECT_EQ(find_call(calls, "saveConsoleTitle"), nullptr);
}

TEST_F(Console, VersionMismatchRestoresCodePages) {
  for (const wchar_t *front : {L"Vekterm.exe", L"Vekscript.exe"}) {
    start(program(front), {"-e", "quit 0"}, {{"VEK_STANDIN_VERSION", "4.5.0"}});
    auto notes = probe();
    ASSERT_FALSE(notes.empty()) << pane();
    EXPECT_EQ(notes["status"], "1") << narrow(front);
    EXPECT_EQ(notes["after"], notes["before"]) << narrow(front);
    EXPECT_NE(pane().find("Error: VEK.DLL version does not match"), std::string::npos) << pane();
    TearDown();
    DeleteFileW((dir_ + L"\\probe.txt").c_str());
  }
}

TEST_F(Console, VekguiStartedFromAConsoleWritesToIt) {
  start(program(L"Vekgui.exe"), {"--no-echo", "-e", "show from the GUI front-end", "-e", "quit 4"});
  auto notes = probe();
  ASSERT_FALSE(notes.empty()) << pane();
  EXPECT_EQ(notes["status"], "4");
  EXPECT_EQ(notes["after"], notes["before"]);  // Vekgui leaves code pages alone
  EXPECT_NE(pane().find("from the GUI front-end"), std::string::npos) << pane();
}

// On every route where a launcher waits for a child in its job, Ctrl-C is
// the child's: the launchers go on waiting while it cleans up (a launcher that
// died would take it with its job, half-way), and its status comes back whole.
TEST_F(Console, CtrlCIsLeftToTheChildOnEveryRoute) {
  std::wstring home = dir_ + L"\\tree";
  copy_tree(tree_home(Home::Plain), home);
  const std::wstring child = test_bin() + L"\\ctrlc_child.exe";
  const std::wstring prog = dir_ + L"\\prog.exe";
  copy_file(child, prog);
  copy_file(child, home + L"\\bin\\x64\\Vekterm.exe");
  copy_file(child, home + L"\\bin\\x64\\Vekscript.exe");
  write_file(dir_ + L"\\s.Vek", "show hi\n");  // batch mode refuses a missing input
  const std::wstring x64 = home + L"\\bin\\x64\\";
  struct Route {
    const char *what;
    std::wstring program;
    std::vector<std::string> args;
  };
  // clang-format off
  const Route routes[] = {
      {"Vek CMD prog", x64 + L"Vek.exe", {"CMD", narrow(prog)}},
      {"Vekcmd prog", x64 + L"Vekcmd.exe", {narrow(prog)}},
      {"Vek CMD BATCH", x64 + L"Vek.exe",
       {"CMD", "BATCH", narrow(dir_ + L"\\s.Vek"), narrow(dir_ + L"\\s.Vekout")}},
      {"bin\\Vekscript.exe", home + L"\\bin\\Vekscript.exe", {"x"}},
      {"bin\\Vek.exe CMD prog", home + L"\\bin\\Vek.exe", {"CMD", narrow(prog)}},
      {"hand-off", x64 + L"Vek.exe", {"--vanilla"}},
  };
  // clang-format on
  const std::wstring ready = dir_ + L"\\ready.txt", done = dir_ + L"\\done.txt";
  const std::string socket = socket_;
  for (const auto &route : routes) {
    SCOPED_TRACE(route.what);
    // A server of its own for each route: the last one may still be going.
    socket_ = socket + "-" + std::to_string(&route - routes);
    DeleteFileW(ready.c_str());
    DeleteFileW(done.c_str());
    DeleteFileW((dir_ + L"\\probe.txt").c_str());
    start(route.program, route.args,
          {{"VEK_CTRLC_READY", narrow(ready)},
           {"VEK_CTRLC_DONE", narrow(done)},
           {"VEK_CTRLC_CLEANUP_MS", "1500"}});
    bool waiting = false;
    for (int i = 0; i < 200 && !(waiting = file_exists(ready)); i++)
      Sleep(100);
    ASSERT_TRUE(waiting) << route.what << "\n" << pane();
    press("C-c");
    auto notes = probe();
    ASSERT_FALSE(notes.empty()) << route.what << "\n" << pane();
    EXPECT_EQ(notes["status"], "42") << route.what << ": the launcher went on waiting";
    EXPECT_EQ(read_file(done), "cleaned up\n") << route.what << ": the child finished its clean-up";
    TearDown();
  }
}

// open's messages name the file as given, whatever the console's code page
// (here the terminal's 437, which holds neither name).
TEST_F(Console, OpenShowsNonAsciiNamesInItsMessages) {
  const std::string japan = "\xe6\x97\xa5\xe6\x9c\xac-fehlt.vekopen",
                    gruss = "gr\xc3\xbc\xc3\x9f-fehlt.vekopen";
  start(program(L"open.exe"), {japan, gruss});
  auto notes = probe();
  ASSERT_FALSE(notes.empty()) << pane();
  EXPECT_EQ(notes["status"], "34");
  EXPECT_NE(notes["before"], "65001 65001");
  EXPECT_TRUE(waitForPane("'" + japan + "' not found\n'" + gruss + "' not found")) << pane();
}

// A first run at the console, as a user meets it: Vek hands over to Vekterm,
// the stand-in engine greets once, answers help, and Ctrl-C throws away the
// line being typed, or cuts a waiting statement short, and prompts again; the
// run ends only with quit, whose status comes back through Vek.
TEST_F(Console, CtrlCAtThePromptBringsThePromptBack) {
  const std::string banner =
      "This is the stand-in engine of this repository. Type help for its statements.";
  start(program(L"Vek.exe"), {});
  ASSERT_TRUE(waitForPane(banner + "\n>")) << pane();

  keys("show never");
  ASSERT_TRUE(waitForPane("> show never")) << pane();
  press("C-c");
  ASSERT_TRUE(waitForPane("> show never^C\n>")) << pane();
  press("C-c");  // at an empty prompt too
  ASSERT_TRUE(waitForPane("never^C\n> ^C\n>")) << pane();

  type("help");
  ASSERT_TRUE(waitForPane("  quit [N]")) << pane();
  type("wait 60");
  ASSERT_TRUE(waitForPane("> wait 60")) << pane();
  ASSERT_TRUE(waitForLineStart()) << "the engine did not take the line\n" << pane();
  press("C-c");
  ASSERT_TRUE(waitForPane("> wait 60\ninterrupted\n>")) << pane();

  keys("show J\xc3\xbcrgen \xe6\x97\xa5\xe6\x9c\xacx");
  press("BSpace");
  press("BSpace");
  press("Enter");
  ASSERT_TRUE(waitForPane("\nJ\xc3\xbcrgen \xe6\x97\xa5\n>")) << pane();
  type("quit 5");
  auto notes = probe();
  ASSERT_FALSE(notes.empty()) << pane();
  EXPECT_EQ(notes["status"], "5") << pane();
  std::string shown = pane();
  EXPECT_EQ(shown.find("\nnever"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(banner), shown.rfind(banner)) << "one banner only\n" << shown;
  EXPECT_EQ(notes["after"], notes["before"]);
}

}  // namespace
