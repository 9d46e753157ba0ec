#include "console_line.h"

#include <windows.h>

#include <atomic>

namespace {

// Off while the editor reads: lines, echo, Ctrl-C as a signal, and keys as
// terminal escape sequences (arrows would arrive as "[D").
constexpr DWORD kCookedModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                               ENABLE_VIRTUAL_TERMINAL_INPUT;

constexpr wchar_t kCtrlC = 3, kCtrlD = 4, kBackspace = 8, kEnter = '\r', kCtrlZ = 26;

HANDLE interrupted = nullptr;  // set by every Ctrl-C since the last prompt
std::atomic<bool> reading{false};

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }

void echo(std::wstring_view text) {
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written,
                nullptr);
}

/// Puts a Ctrl-C key into the console's input, where the line editor finds it.
void queueCtrlC() {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.uChar.UnicodeChar = kCtrlC;
  DWORD written = 0;
  WriteConsoleInputW(input(), &record, 1, &written);
}

// Windows delivers Ctrl-C during line reading as a key, since processed input
// is off then. Wine raises the event from the terminal's signal whatever the
// console's mode, on a thread of its own; the handler hands it to the editor
// as that same key. The event also stays set for a statement that waits, even
// when the key came just after the line's Enter.
BOOL WINAPI onConsoleEvent(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
    return FALSE;
  if (interrupted)
    SetEvent(interrupted);
  if (reading)
    queueCtrlC();
  return TRUE;
}

std::string inConsoleCodePage(const std::wstring &text) {
  UINT cp = GetConsoleCP();
  int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

/// True for the characters that terminals show two columns wide (the East
/// Asian scripts and full-width forms; those beyond the BMP counted as wide).
bool isWide(wchar_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || isLowSurrogate(c);
}

/// Takes the last character off the line and off the screen.
void eraseLast(std::wstring &typed) {
  bool wide = isWide(typed.back());
  if (typed.size() > 1 && isLowSurrogate(typed.back()))
    typed.pop_back();
  typed.pop_back();
  echo(wide ? L"\b\b  \b\b" : L"\b \b");
}

/// Takes one typed character into the line; a result when the line is done.
bool takeKey(wchar_t c, std::wstring &typed, ConsoleRead &result) {
  switch (c) {
    case kCtrlC:
      echo(L"^C\n");
      result = ConsoleRead::Interrupted;
      return true;
    case kEnter:
      echo(L"\n");
      result = ConsoleRead::Line;
      return true;
    case kCtrlD:
    case kCtrlZ:
      if (!typed.empty())
        return false;
      result = ConsoleRead::End;
      return true;
    case kBackspace:
      if (!typed.empty())
        eraseLast(typed);
      return false;
  }
  if (c < L' ')
    return false;  // other control keys do nothing here
  typed += c;
  if (isLowSurrogate(c) && typed.size() > 1)
    echo(std::wstring_view(typed).substr(typed.size() - 2));
  else if (!isHighSurrogate(c))
    echo(std::wstring_view(&c, 1));
  return false;
}

/// Reads keys until the line is done.
ConsoleRead readKeys(HANDLE in, std::wstring &typed) {
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0)
      return ConsoleRead::End;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
      continue;
    const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
    ConsoleRead result;
    for (WORD i = 0; i < (key.wRepeatCount ? key.wRepeatCount : 1); i++)
      if (takeKey(key.uChar.UnicodeChar, typed, result))
        return result;
  }
}

}  // namespace

bool at_console() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void take_console_interrupts() {
  if (!interrupted)
    interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

ConsoleRead read_console_line(std::wstring_view prompt, std::string &line) {
  HANDLE in = input();
  DWORD mode = 0;
  GetConsoleMode(in, &mode);
  SetConsoleMode(in, mode & ~kCookedModes);
  if (interrupted)
    ResetEvent(interrupted);  // what came before this prompt is done with
  // Reading from before the prompt shows: a Ctrl-C once it is seen is this
  // line's.
  reading = true;
  echo(prompt);
  std::wstring typed;
  ConsoleRead result = readKeys(in, typed);
  reading = false;
  SetConsoleMode(in, mode);
  line = result == ConsoleRead::Line ? inConsoleCodePage(typed) : std::string();
  return result;
}

bool wait_unless_interrupted(unsigned seconds) {
  constexpr unsigned kLongest = (INFINITE - 1) / 1000;  // about 49 days
  DWORD ms = (seconds < kLongest ? seconds : kLongest) * 1000;
  if (!interrupted) {
    Sleep(ms);
    return true;
  }
  return WaitForSingleObject(interrupted, ms) != WAIT_OBJECT_0;
}
