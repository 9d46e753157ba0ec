// The stand-in engine's window as a newcomer meets it from the Start menu:
// Vekgui started without standard input, under the test run's Xvfb. Keys are
// typed with xdotool on the X side, as a person types them; what the window
// holds is read back through its controls, and what it shows is checked on a
// screenshot of its X window (xwd): text drawn where lines were written.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <string>

#include "display.h"
#include "frontend_testing.h"
#include "process.h"
#include "text.h"
#include "trees.h"

namespace {

using Names = std::vector<std::string>;

constexpr char kBanner[] =
    "This is the stand-in engine of this repository. Type help for its statements.\n";

/// A screenshot of one X window: 32-bit pixels as 0xRRGGBB.
struct Shot {
  long width = 0, height = 0;
  std::vector<unsigned> pixels;
  unsigned at(long x, long y) const { return pixels[std::size_t(y * width + x)]; }
};

unsigned bigEndian(const std::string &data, std::size_t at) {
  auto byte = [&](std::size_t i) { return unsigned(static_cast<unsigned char>(data[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

/// Reads an XWD file of 32 bits per pixel, as xwd writes for a 24-bit screen.
std::optional<Shot> readXwd(const std::string &data) {
  if (data.size() < 100)
    return std::nullopt;
  unsigned headerSize = bigEndian(data, 0), width = bigEndian(data, 16),
           height = bigEndian(data, 20), byteOrder = bigEndian(data, 28),
           bitsPerPixel = bigEndian(data, 44), bytesPerLine = bigEndian(data, 48),
           colours = bigEndian(data, 76);
  std::size_t start = headerSize + std::size_t(colours) * 12;
  if (bitsPerPixel != 32 || data.size() < start + std::size_t(bytesPerLine) * height)
    return std::nullopt;
  Shot shot{long(width), long(height), {}};
  for (unsigned y = 0; y < height; y++)
    for (unsigned x = 0; x < width; x++) {
      std::size_t at = start + std::size_t(y) * bytesPerLine + x * 4;
      unsigned p = bigEndian(data, at);
      if (byteOrder == 0)  // LSBFirst
        p = (p >> 24) | ((p >> 8) & 0xFF00) | ((p << 8) & 0xFF0000) | (p << 24);
      shot.pixels.push_back(p & 0xFFFFFF);
    }
  return shot;
}

/// The pixels of shot inside rect, clipped to the shot.
template <typename Visit>
void eachPixel(const Shot &shot, const RECT &rect, Visit visit) {
  for (long y = std::max(0L, long(rect.top)); y < rect.bottom && y < shot.height; y++)
    for (long x = std::max(0L, long(rect.left)); x < rect.right && x < shot.width; x++)
      visit(x, y, shot.at(x, y));
}

/// The colour that most pixels of rect have: the page that text is drawn on.
unsigned background(const Shot &shot, const RECT &rect) {
  std::map<unsigned, long> counts;
  eachPixel(shot, rect, [&](long, long, unsigned colour) { counts[colour]++; });
  auto most = std::max_element(counts.begin(), counts.end(),
                               [](const auto &a, const auto &b) { return a.second < b.second; });
  return most == counts.end() ? 0 : most->first;
}

/// The number of bands of rows with ink in rect, each band a line of text. Ink
/// is any colour but the background's, not only a dark one: a thin font drawn
/// smoothed has rows of light grey only inside a line, which a darkness test
/// would take for the gap between two lines. The input line's caret is one
/// pixel in each row it crosses, and may meet one of a comma's tail: a row of
/// text holds more.
int textLines(const Shot &shot, const RECT &rect) {
  unsigned page = background(shot, rect);
  std::map<long, int> inkInRow;
  eachPixel(shot, rect, [&](long, long y, unsigned colour) { inkInRow[y] += colour != page; });
  int lines = 0;
  bool inBand = false;
  for (long y = rect.top; y < rect.bottom && y < shot.height; y++) {
    bool ink = inkInRow[y] > 2;
    lines += ink && !inBand;
    inBand = ink;
  }
  return lines;
}

class StandinWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::optional<std::string> why = missing_display())
      GTEST_SKIP() << *why;
    // xdotool and xwd reach the window through the X display itself.
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no DISPLAY for xdotool";
    if (!unix_program_exists("/usr/bin/xdotool") || !unix_program_exists("/usr/bin/xwd"))
      GTEST_SKIP() << "xdotool or xwd (x11-apps) is not installed";
    display_ = display;
    dir_ = scratch_dir();
  }
  void TearDown() override {
    if (window_ && IsWindow(window_))
      PostMessageW(window_, WM_CLOSE, 0, 0);
  }

  /// Starts Vekgui as the Start menu does (no standard streams to type into)
  /// and waits for its window and the greeting in it.
  void start() {
    t_.options.noInput = true;
    running_ = std::async(std::launch::async, [this] {
      return run(installed_program(Home::Plain, L"Vekgui.exe"), {}, t_.options);
    });
    // The window is made before its controls and shown after them.
    for (int i = 0; i < 400 && !(window_ && IsWindowVisible(window_)); i++, Sleep(50))
      window_ = FindWindowW(L"VekConsole", L"Vek Console");
    ASSERT_TRUE(window_ && IsWindowVisible(window_)) << "no window";
    output_ = GetDlgItem(window_, 1);
    input_ = GetDlgItem(window_, 2);
    ASSERT_NE(output_, nullptr);
    ASSERT_NE(input_, nullptr);
    ASSERT_TRUE(waitForOutput(kBanner)) << output();
    std::wstring idFile = dir_ + L"\\xid.txt";
    ASSERT_EQ(x("xdotool search --name '^Vek Console$' > " + unixPath(idFile)), 0);
    xid_ = read_file(idFile);
    while (!xid_.empty() && (xid_.back() == '\n' || xid_.back() == '\r'))
      xid_.pop_back();
    ASSERT_FALSE(xid_.empty());
    ASSERT_EQ(xid_.find('\n'), std::string::npos) << "one window: " << xid_;
    ASSERT_EQ(x("xdotool windowfocus --sync " + xid_), 0);
  }

  std::string unixPath(const std::wstring &path) { return shell_quoted(*unix_path(path)); }

  /// Runs a command on the X side, on the test run's display.
  std::optional<int> x(const std::string &command) {
    return run_unix_script("DISPLAY=" + shell_quoted(display_) + " " + command);
  }

  void type(const std::string &text) {
    ASSERT_EQ(x("xdotool type --delay 20 " + shell_quoted(text)), 0);
  }
  void key(const std::string &names) { ASSERT_EQ(x("xdotool key --delay 20 " + names), 0); }

  static std::string textOf(HWND control) {
    wchar_t text[16384] = L"";
    SendMessageW(control, WM_GETTEXT, 16384, reinterpret_cast<LPARAM>(text));
    std::string out;
    for (char c : narrow(text))
      if (c != '\r')
        out += c;
    return out;
  }
  std::string output() const { return textOf(output_); }
  std::string input() const { return textOf(input_); }

  bool waitFor(HWND control, const std::string &text) {
    for (int i = 0; i < 200; i++, Sleep(50))
      if (textOf(control) == text)
        return true;
    return false;
  }
  bool waitForOutput(const std::string &text) { return waitFor(output_, text); }

  /// Where a control's text goes, in the coordinates of the window's X
  /// window (its client area: there is no window manager to frame it).
  RECT textArea(HWND control) const {
    RECT r{};
    GetClientRect(control, &r);
    MapWindowPoints(control, window_, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }

  Shot shot(const std::string &name) {
    std::wstring file = dir_ + L"\\" + widen(name) + L".xwd";
    EXPECT_EQ(x("xwd -silent -id " + xid_ + " -out " + unixPath(file)), 0);
    auto s = readXwd(read_file(file));
    EXPECT_TRUE(s) << "no screenshot " << name;
    return s ? *s : Shot{};
  }

  RunResult finished() {
    EXPECT_EQ(running_.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return running_.get();
  }

  Traced t_;
  std::string display_, xid_;
  std::wstring dir_;
  std::future<RunResult> running_;
  HWND window_ = nullptr, output_ = nullptr, input_ = nullptr;
};

// The first run of the window, as the README shows it: the greeting, typing,
// a statement and its answer, an error that points to help, the lines
// recalled, and quit closing the window with its status.
TEST_F(StandinWindow, GreetsRunsStatementsAndClosesOnQuit) {
  start();
  if (HasFatalFailure())
    return;
  Shot greeted = shot("greeted");
  EXPECT_EQ(textLines(greeted, textArea(output_)), 1) << "the greeting is drawn";
  EXPECT_EQ(textLines(greeted, textArea(input_)), 0) << "an empty input line";

  type("show Hello, window");
  ASSERT_TRUE(waitFor(input_, "show Hello, window")) << input();
  EXPECT_EQ(textLines(shot("typed"), textArea(input_)), 1) << "what is typed is drawn";
  key("Return");
  std::string expected = std::string(kBanner) + "> show Hello, window\nHello, window\n";
  ASSERT_TRUE(waitForOutput(expected)) << output();
  EXPECT_EQ(input(), "");
  Shot answered = shot("answered");
  EXPECT_EQ(textLines(answered, textArea(output_)), 3);
  EXPECT_EQ(textLines(answered, textArea(input_)), 0) << "the input line is emptied";

  type("help");
  key("Return");
  type("nonsense");
  key("Return");
  for (const char *line : {"  quit [N]", "  show TEXT",
                           "Error: unknown statement: nonsense (help lists the statements)\n"})
    EXPECT_TRUE([&] {
      for (int i = 0; i < 200; i++, Sleep(50))
        if (output().find(line) != std::string::npos)
          return true;
      return false;
    }()) << line
         << "\n"
         << output();
  EXPECT_TRUE(IsWindow(window_)) << "an error does not end the session";

  key("Up Up");
  EXPECT_TRUE(waitFor(input_, "help")) << input();
  key("Down");
  EXPECT_TRUE(waitFor(input_, "nonsense")) << input();
  key("Escape");
  EXPECT_TRUE(waitFor(input_, "")) << input();

  type("quit 6");
  key("Return");
  RunResult r = finished();
  EXPECT_EQ(r.status, 6u) << r.err;
  EXPECT_EQ(r.out, "") << "the window is the console";
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(call_names(t_.calls()), (Names{"GA_startgraphapp", "getDLLVersion", "cmdlineoptions",
                                           "setupui", "Vekf_mainloop"}));
}

// wait holds the input line until its time is up, Esc cuts it short; closing
// the window ends the run as the end of the input does at a console.
TEST_F(StandinWindow, EscCutsAWaitShortAndClosingEndsWithZero) {
  start();
  if (HasFatalFailure())
    return;
  type("wait 60");
  key("Return");
  ASSERT_TRUE(waitForOutput(std::string(kBanner) + "> wait 60\n")) << output();
  type("show early");
  key("Return");
  Sleep(300);
  EXPECT_EQ(output(), std::string(kBanner) + "> wait 60\n") << "nothing runs while it waits";
  key("Escape");
  ASSERT_TRUE(waitForOutput(std::string(kBanner) + "> wait 60\ninterrupted\n")) << output();
  type("env");
  key("Return");
  EXPECT_TRUE(waitForOutput(std::string(kBanner) +
                            "> wait 60\ninterrupted\n> env\n"
                            "Error: env needs the name of an environment variable: env NAME\n"))
      << output();
  PostMessageW(window_, WM_CLOSE, 0, 0);
  RunResult r = finished();
  EXPECT_EQ(r.status, 0u);
  EXPECT_FALSE(r.timedOut);
}

}  // namespace
