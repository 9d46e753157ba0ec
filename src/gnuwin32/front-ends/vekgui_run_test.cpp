// Vekgui without a display or console (as in CI): the engine's calls, the run
// going on without a console, and both failure boxes ending at once.
#include <gtest/gtest.h>

#include "frontend_testing.h"
#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

using Names = std::vector<std::string>;

std::wstring vekgui() { return installed_program(Home::Plain, L"Vekgui.exe"); }

TEST(VekguiHeadless, RunsOnWithoutAConsole) {
  Traced t;
  RunResult r = run(vekgui(), {"--no-echo", "-e", "show from gui", "-e", "quit 3"}, t.options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 3u) << r.err;
  // With no console to attach to, useParentConsole returns before reopening a stream, so the
  // output still arrives in r.out. Because of --no-echo, the statement itself is not in it.
  EXPECT_EQ(r.out, "from gui\n");
  auto calls = read_trace(t.trace);
  EXPECT_EQ(call_names(calls), (Names{"GA_startgraphapp", "getDLLVersion", "cmdlineoptions",
                                      "setupui", "Vekf_mainloop"}));
  // Stops here when the count is wrong, since the lines below index the calls directly.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].get("instance"), "module");
  EXPECT_EQ(calls[0].get("previous"), "null");
  // AppMain sets CharacterMode before its first engine call, so the value is already there at the
  // version check and is unchanged when the loop starts.
  EXPECT_EQ(calls[1].get("CharacterMode"), "0");
  EXPECT_EQ(calls[2].all("arg"),
            (Names{narrow(vekgui()), "--no-echo", "-e", "show from gui", "-e", "quit 3"}));
  EXPECT_EQ(calls[3].get("result"), "1");
  EXPECT_EQ(calls[4].get("CharacterMode"), "0");
}

TEST(VekguiHeadless, FailureBoxesDoNotHangAndEndWithStatus1) {
  struct Case {
    const wchar_t *variable;
    const wchar_t *value;
    Names calls;
  };
  // The setupui case gets through cmdlineoptions with its "-e show never", so the empty output
  // checked below shows that the loop was never entered.
  const Case cases[] = {
      {L"VEK_STANDIN_VERSION", L"4.6.1", {"GA_startgraphapp", "getDLLVersion"}},
      {L"VEK_STANDIN_SETUPUI",
       L"fail",
       {"GA_startgraphapp", "getDLLVersion", "cmdlineoptions", "setupui", "GA_exitapp"}},
  };
  for (const auto &c : cases) {
    Traced t;
    t.options.env.push_back({c.variable, c.value});
    // Nobody can press OK here, so a box that waited would show up as timedOut.
    RunResult r = run(vekgui(), {"-e", "show never"}, t.options);
    EXPECT_FALSE(r.timedOut) << narrow(c.variable);
    EXPECT_EQ(r.status, 1u) << narrow(c.variable);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(call_names(read_trace(t.trace)), c.calls) << narrow(c.variable);
  }
}

}  // namespace
