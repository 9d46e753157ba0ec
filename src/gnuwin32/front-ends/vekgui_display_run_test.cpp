// Vekgui and the installation check with a display (the test run's Xvfb): the
// boxes show their texts under the title "Terminating" and wait for OK, and
// the engine's GUI console opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include "display.h"
#include "frontend_testing.h"
#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

using Names = std::vector<std::string>;

// Holds what one look at the failure box found. A null window means that no box was open, and an
// empty text that its label was not readable yet, so a caller can tell the two apart after
// waitForBox gives up.
struct Box {
  HWND window = nullptr;
  std::wstring text;
  bool hasIcon = false;
};

// EnumChildWindows calls this once for each control of the box. The icon and the message are both
// Static controls, so the style tells them apart; TRUE is returned even after a find, because
// FALSE would end the enumeration before the other one is seen.
BOOL CALLBACK readControl(HWND child, LPARAM into) {
  auto *box = reinterpret_cast<Box *>(into);
  wchar_t className[64] = L"";
  GetClassNameW(child, className, 64);
  if (_wcsicmp(className, L"Static") != 0)
    return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    box->hasIcon = true;
    return TRUE;
  }
  wchar_t text[512] = L"";
  GetWindowTextW(child, text, 512);
  // An empty label must not wipe out a text that was already read.
  if (*text)
    box->text = text;
  return TRUE;
}

/// Waits up to 20 s for a box titled "Terminating" whose text is there (the
/// window shows before its controls), and reads it.
Box waitForBox() {
  Box box;
  for (int i = 0; i < 400; i++, Sleep(50)) {
    // Each attempt starts from an empty Box, so nothing from a half-built window carries over. The
    // 400 rounds of 50 ms make the 20 s, and the continue below still passes through the Sleep.
    box = Box{};
    box.window = FindWindowW(L"#32770", L"Terminating");
    if (!box.window)
      continue;
    EnumChildWindows(box.window, readControl, reinterpret_cast<LPARAM>(&box));
    if (!box.text.empty())
      break;
  }
  return box;
}

// Sends what a click on OK sends. The message is posted, so the test does not wait here for the
// other process to handle it.
void pressOk(const Box &box) { PostMessageW(box.window, WM_COMMAND, IDOK, 0); }

class WithDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running at all.
    if (std::optional<std::string> why = missing_display())
      GTEST_SKIP() << *why;
  }
};

struct BoxCase {
  const wchar_t *setting;
  const wchar_t *value;
  const wchar_t *text;
  Names calls;  // the engine's and toolkit's calls, in order
};

TEST_F(WithDisplay, VekguiFailureBoxesWaitForOkThenEndWithStatusOne) {
  const BoxCase cases[] = {
      {L"VEK_STANDIN_VERSION",
       L"9.9.9",
       L"VEK.DLL version does not match",
       {"GA_startgraphapp", "getDLLVersion"}},
      {L"VEK_STANDIN_SETUPUI",
       L"fail",
       L"Error setting up console.  Try --vanilla option.",
       {"GA_startgraphapp", "getDLLVersion", "cmdlineoptions", "setupui", "GA_exitapp"}},
  };
  for (const auto &c : cases) {
    Traced t;
    t.set(c.setting, c.value);
    // run returns only when the program has ended, so it needs its own thread while this one
    // handles the box. The lambda uses c and t by reference; running is declared after t, and its
    // destructor waits for the thread, so t outlives the run even when an ASSERT leaves early.
    auto running = std::async(std::launch::async, [&] {
      return run(installed_program(Home::Plain, L"Vekgui.exe"), {"-e", "quit 0"}, t.options);
    });
    Box box = waitForBox();
    ASSERT_NE(box.window, nullptr) << narrow(c.text);
    EXPECT_EQ(box.text, c.text);
    EXPECT_TRUE(box.hasIcon) << "error icon";
    EXPECT_NE(running.wait_for(std::chrono::milliseconds(300)), std::future_status::ready)
        << "the box waits for OK";
    pressOk(box);
    RunResult r = running.get();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(FindWindowW(L"#32770", L"Terminating"), nullptr) << "one box only";
    // The trace shows how far AppMain came: a version mismatch ends before cmdlineoptions, a
    // failed setupui only after GA_exitapp.
    EXPECT_EQ(call_names(t.calls()), c.calls) << narrow(c.text);
  }
}

TEST_F(WithDisplay, InstallationProblemBox) {
  std::wstring exe = L"C:\\vek_display_top.exe";
  copy_file(installed_program(Home::Plain, L"Vek.exe"), exe);
  auto running = std::async(std::launch::async, [&] { return run(exe, {}); });
  Box box = waitForBox();
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, L"Installation problem");
  EXPECT_TRUE(box.hasIcon);
  pressOk(box);
  EXPECT_EQ(running.get().status, 1u);
  DeleteFileW(exe.c_str());
}

TEST_F(WithDisplay, VekguiOpensItsConsoleWindow) {
  Traced t;
  RunResult r = run(installed_program(Home::Plain, L"Vekgui.exe"),
                    {"-e", "show in the window", "-e", "quit 4"}, t.options);
  EXPECT_EQ(r.status, 4u);
  const auto calls = t.calls();
  const TraceCall *setup = find_call(calls, "setupui");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->get("window"), "1");
  EXPECT_EQ(call_names(calls), (Names{"GA_startgraphapp", "getDLLVersion", "cmdlineoptions",
                                      "setupui", "Vekf_mainloop"}));
}

}  // namespace
