/*
 * Shows a session in a window of two edit controls and runs each line entered there as a
 * statement. open_console_window binds the system calls, makes the window and its controls and
 * hooks the input line; run_console_window then pumps messages until the window is destroyed. Keys
 * reach inputProc, which hands a finished line to enterLine, and the answer goes to the output
 * area through write. A wait is a timer, not a sleep, so messages keep flowing while it lasts. The
 * window procedures and helpers share one session and one table of bound calls, and the table must
 * be filled before anything else here runs.
 */
#include "console_window.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "line_history.h"
#include "statements.h"
#include "utf8.h"

namespace {

// user32 and gdi32 are bound only here, when the window is made: the engine's
// other users (the console front-ends) never load them.
struct WindowCalls {
  // decltype takes each signature from windows.h without calling the function, so naming it here
  // needs no link to its library.
  decltype(&RegisterClassW) registerClass = nullptr;
  decltype(&CreateWindowExW) createWindow = nullptr;
  decltype(&ShowWindow) showWindow = nullptr;
  decltype(&DefWindowProcW) defWindowProc = nullptr;
  decltype(&CallWindowProcW) callWindowProc = nullptr;
  decltype(&SetWindowLongPtrW) setWindowLongPtr = nullptr;
  decltype(&GetMessageW) getMessage = nullptr;
  decltype(&TranslateMessage) translateMessage = nullptr;
  decltype(&DispatchMessageW) dispatchMessage = nullptr;
  decltype(&PostQuitMessage) postQuitMessage = nullptr;
  decltype(&SendMessageW) sendMessage = nullptr;
  decltype(&MoveWindow) moveWindow = nullptr;
  decltype(&GetClientRect) getClientRect = nullptr;
  decltype(&SetFocus) setFocus = nullptr;
  decltype(&SetTimer) setTimer = nullptr;
  decltype(&KillTimer) killTimer = nullptr;
  decltype(&DestroyWindow) destroyWindow = nullptr;
  decltype(&GetWindowTextLengthW) getTextLength = nullptr;
  decltype(&GetWindowTextW) getText = nullptr;
  decltype(&SetWindowTextW) setText = nullptr;
  decltype(&LoadIconW) loadIcon = nullptr;
  decltype(&GetSysColor) sysColor = nullptr;
  decltype(&GetSysColorBrush) sysColorBrush = nullptr;
  decltype(&GetStockObject) stockObject = nullptr;  // gdi32
  decltype(&SetBkColor) setBkColor = nullptr;       // gdi32
};

WindowCalls calls;

// The cast goes through void * because GetProcAddress returns a generic function pointer. A name
// the library lacks leaves f null and gives false.
template <typename F>
bool bind(HMODULE module, F &f, const char *name) {
  f = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
  return f != nullptr;
}

// Looks for both libraries in the system directory only. The chain stops at the first name that is
// missing, so the table may be used only after true. The libraries are not freed, as the pointers
// are needed for the rest of the run.
bool loadWindowCalls() {
  HMODULE user32 = LoadLibraryExA("user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HMODULE gdi32 = LoadLibraryExA("gdi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!user32 || !gdi32)
    return false;
  WindowCalls &c = calls;
  return bind(user32, c.registerClass, "RegisterClassW") &&
         bind(user32, c.createWindow, "CreateWindowExW") &&
         bind(user32, c.showWindow, "ShowWindow") &&
         bind(user32, c.defWindowProc, "DefWindowProcW") &&
         bind(user32, c.callWindowProc, "CallWindowProcW") &&
         bind(user32, c.setWindowLongPtr, "SetWindowLongPtrW") &&
         bind(user32, c.getMessage, "GetMessageW") &&
         bind(user32, c.translateMessage, "TranslateMessage") &&
         bind(user32, c.dispatchMessage, "DispatchMessageW") &&
         bind(user32, c.postQuitMessage, "PostQuitMessage") &&
         bind(user32, c.sendMessage, "SendMessageW") && bind(user32, c.moveWindow, "MoveWindow") &&
         bind(user32, c.getClientRect, "GetClientRect") && bind(user32, c.setFocus, "SetFocus") &&
         bind(user32, c.setTimer, "SetTimer") && bind(user32, c.killTimer, "KillTimer") &&
         bind(user32, c.destroyWindow, "DestroyWindow") &&
         bind(user32, c.getTextLength, "GetWindowTextLengthW") &&
         bind(user32, c.getText, "GetWindowTextW") && bind(user32, c.setText, "SetWindowTextW") &&
         bind(user32, c.loadIcon, "LoadIconW") && bind(user32, c.sysColor, "GetSysColor") &&
         bind(user32, c.sysColorBrush, "GetSysColorBrush") &&
         bind(gdi32, c.stockObject, "GetStockObject") && bind(gdi32, c.setBkColor, "SetBkColor");
}

constexpr UINT_PTR kWaitTimer = 1;
constexpr int kInputHeight = 24;

/// The window, its two controls and the session running in it.
struct Session {
  HWND window = nullptr;
  HWND output = nullptr;  ///< read-only, many lines
  HWND input = nullptr;   ///< one line
  // The edit control's own procedure, kept when ours replaces it; inputProc passes on to it what
  // it does not handle.
  WNDPROC inputProc = nullptr;
  // Borrowed from run_console_window's caller, not owned.
  const std::vector<std::string> *script_args = nullptr;
  LineHistory history;
  // True from startWait to endWait; meanwhile Enter and recalled lines have no effect and Esc ends
  // the wait.
  bool waiting = false;
  // Stays 0 unless quit sets it, so closing the window ends the run with 0.
  int status = 0;
};

Session session;

std::string utf8(const std::wstring &text) { return utf16_to_utf8(text); }

/// Appends text (UTF-8, lines ended by "\n") at the end of the output area.
void write(std::string_view text) {
  if (text.empty())
    return;
  std::string lines;
  for (char c : text) {
    if (c == '\n')
      lines += '\r';  // an edit control ends its lines with CR LF
    lines += c;
  }
  std::wstring wideText = wide(lines);
  // An empty selection at the very end makes EM_REPLACESEL insert there instead of replacing text,
  // wherever the user had clicked or selected.
  auto end = WPARAM(calls.getTextLength(session.output));
  calls.sendMessage(session.output, EM_SETSEL, end, LPARAM(end));
  calls.sendMessage(session.output, EM_REPLACESEL, FALSE, LPARAM(wideText.c_str()));
}

std::wstring inputText() {
  int n = calls.getTextLength(session.input);
  // The length leaves out the terminating null, so the buffer has one more: "help" gives 4, a
  // buffer of 5, and is cut back to 4 below.
  std::wstring text(std::size_t(n > 0 ? n : 0) + 1, L'\0');
  n = calls.getText(session.input, text.data(), int(text.size()));
  text.resize(std::size_t(n > 0 ? n : 0));
  return text;
}

void setInput(const std::wstring &text) {
  calls.setText(session.input, text.c_str());
  // Setting the text puts the caret at the start; this moves it to the end, so typing goes on
  // after a recalled line.
  calls.sendMessage(session.input, EM_SETSEL, text.size(), LPARAM(text.size()));
}

// Reached from the timer and from Esc. The timer must be killed in both cases, as a window timer
// repeats until then.
void endWait(bool interrupted) {
  calls.killTimer(session.window, kWaitTimer);
  session.waiting = false;
  if (interrupted)
    write("interrupted\n");
  calls.sendMessage(session.input, EM_SETREADONLY, FALSE, 0);
}

void startWait(unsigned seconds) {
  constexpr unsigned kLongest = USER_TIMER_MAXIMUM / 1000;
  session.waiting = true;
  calls.sendMessage(session.input, EM_SETREADONLY, TRUE, 0);
  // The limit is applied before multiplying, so the milliseconds cannot overflow: 60 gives 60000,
  // and anything above 2147483 seconds waits that long.
  calls.setTimer(session.window, kWaitTimer, (seconds < kLongest ? seconds : kLongest) * 1000,
                 nullptr);
}

/// Runs the line typed in the input line, as the console runs a line.
void enterLine() {
  std::wstring line = inputText();
  session.history.add(line);
  setInput(L"");
  std::string statement = utf8(line);
  write("> " + statement + "\n");
  StatementResult r = run_statement(statement, *session.script_args);
  write(r.out);
  write(r.error);
  if (r.quit) {
    session.status = *r.quit;
    // WM_DESTROY arrives within this call and posts the message that ends the loop;
    // run_console_window then returns the status stored above.
    calls.destroyWindow(session.window);
  } else if (r.wait_seconds) {
    startWait(*r.wait_seconds);
  }
}

/// The input line's keys: Enter runs the line, Up and Down recall, Esc clears
/// it or cuts a wait short. The rest is the edit control's own.
LRESULT CALLBACK inputProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN) {
    std::optional<std::wstring> recalled;
    switch (wparam) {
      case VK_RETURN:
        if (!session.waiting)
          enterLine();
        return 0;
      case VK_ESCAPE:
        if (session.waiting)
          endWait(true);
        else
          setInput(L"");
        return 0;
      case VK_UP:
        recalled = session.history.older(inputText());
        break;
      case VK_DOWN:
        recalled = session.history.newer();
        break;
    }
    // Both keys are swallowed even when nothing is recalled, since the edit control would
    // otherwise move its caret on them.
    if (wparam == VK_UP || wparam == VK_DOWN) {
      if (recalled && !session.waiting)
        setInput(*recalled);
      return 0;
    }
  }
  if (message == WM_CHAR && (wparam == L'\r' || wparam == 27))
    return 0;  // handled as keys above; the control would beep
  return calls.callWindowProc(session.inputProc, hwnd, message, wparam, lparam);
}

// The input line keeps its height at the bottom and the output gets the rest: a client height of
// 300 gives 276 and 24. Below 24 the output shrinks to nothing and the input line stays at the
// top.
void layOut() {
  RECT client{};
  calls.getClientRect(session.window, &client);
  int height = client.bottom - kInputHeight;
  calls.moveWindow(session.output, 0, 0, client.right, height > 0 ? height : 0, TRUE);
  calls.moveWindow(session.input, 0, height > 0 ? height : 0, client.right, kInputHeight, TRUE);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Sizes can arrive while the window is being created, before it has controls.
      if (session.output)
        layOut();
      return 0;
    case WM_SETFOCUS:
      // Activating the window focuses the frame; passing the focus on lets keys reach the input
      // line.
      if (session.input)
        calls.setFocus(session.input);
      return 0;
    case WM_CTLCOLORSTATIC:
      // The output area is read-only, which would grey it: it stays the
      // colour of a window to write in, as a console's screen does.
      if (reinterpret_cast<HWND>(lparam) == session.output) {
        // The text's background and the brush for the rest of the area are set separately, so both
        // need the colour. The input line, read-only during a wait, takes the default.
        calls.setBkColor(reinterpret_cast<HDC>(wparam), calls.sysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(calls.sysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_TIMER:
      if (wparam == kWaitTimer)
        endWait(false);
      return 0;
    case WM_DESTROY:
      calls.postQuitMessage(0);
      return 0;
  }
  // WM_CLOSE ends up here too: the default handling destroys the window, which leads to WM_DESTROY
  // above.
  return calls.defWindowProc(hwnd, message, wparam, lparam);
}

// For a child window the menu argument carries its id. The size is zero until layOut sets it.
HWND makeControl(DWORD style, int id) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND control = calls.createWindow(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | style,
                                    0, 0, 0, 0, session.window,
                                    reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
  if (control)
    calls.sendMessage(control, WM_SETFONT, WPARAM(calls.stockObject(ANSI_FIXED_FONT)), TRUE);
  return control;
}

}  // namespace

bool open_console_window() {
  if (!loadWindowCalls())
    return false;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"VekConsole";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.hIcon = calls.loadIcon(instance, L"VEKGUI");  // the program's own, if it has one
  calls.registerClass(&windowClass);
  session.window = calls.createWindow(0, L"VekConsole", L"Vek Console", WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, CW_USEDEFAULT, 640, 400, nullptr, nullptr,
                                      instance, nullptr);
  if (!session.window)
    return false;
  session.output = makeControl(WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 1);
  session.input = makeControl(ES_AUTOHSCROLL, 2);
  if (!session.output || !session.input) {
    calls.destroyWindow(session.window);
    // A null window makes run_console_window return at once.
    session.window = nullptr;
    return false;
  }
  // An edit control takes some 30,000 characters unless told otherwise: a
  // long session would stop showing its output.
  calls.sendMessage(session.output, EM_SETLIMITTEXT, 0, 0);
  session.inputProc = reinterpret_cast<WNDPROC>(
      calls.setWindowLongPtr(session.input, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inputProc)));
  // Needed here because sizes that came before the controls existed were ignored.
  layOut();
  calls.showWindow(session.window, SW_SHOWDEFAULT);  // what a shortcut asks: "Minimized", ...
  calls.setFocus(session.input);
  return true;
}

int run_console_window(const std::vector<std::string> &script_args) {
  if (!session.window)
    return 0;
  // Only the address is kept, so script_args must outlive the loop below.
  session.script_args = &script_args;
  write(session_banner());
  MSG message;
  // Zero means the quit message and -1 an error; either ends the loop.
  while (calls.getMessage(&message, nullptr, 0, 0) > 0) {
    // Turns key presses into the WM_CHAR messages that the edit control inserts as text.
    calls.translateMessage(&message);
    calls.dispatchMessage(&message);
  }
  return session.status;
}
