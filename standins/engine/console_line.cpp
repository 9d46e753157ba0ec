#include "console_line.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <utility>

#include "line_history.h"

namespace {

// Off while the editor reads: lines, echo, Ctrl-C as a signal, and keys as
// terminal escape sequences (arrows would arrive as "[D").
constexpr DWORD kCookedModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                               ENABLE_VIRTUAL_TERMINAL_INPUT;

constexpr wchar_t kCtrlA = 1, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kBackspace = 8, kEnter = '\r',
                  kCtrlZ = 26;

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

// The cells that a wide character takes in the console's screen buffer: two on
// Windows, one under Wine (whose terminal still shows two columns). Learnt
// from the cursor the first time one is typed.
long wideCells = 2;
bool wideCellsKnown = false;

/// Cells that text takes in the screen buffer.
long cells(std::wstring_view text) {
  long n = 0;
  for (wchar_t c : text)
    n += isHighSurrogate(c) ? 0 : isWide(c) ? wideCells : 1;
  return n;
}

HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

/// The cursor as a cell number counted along the screen buffer's rows, and the
/// buffer's width; std::nullopt if the console does not say.
std::optional<std::pair<long, long>> cursorCell() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info) || info.dwSize.X <= 0)
    return std::nullopt;
  return std::pair{long(info.dwCursorPosition.Y) * info.dwSize.X + info.dwCursorPosition.X,
                   long(info.dwSize.X)};
}

void placeCursor(long cell, long width) {
  if (cell < 0)
    cell = 0;  // the line's start has scrolled away
  SetConsoleCursorPosition(output(), COORD{SHORT(cell % width), SHORT(cell / width)});
}

// Virtual keys that edit within the line; they carry no character.
constexpr WORD kEditKeys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_DELETE, VK_UP, VK_DOWN};

/// The line being typed and the cursor within it. The screen's cursor is kept
/// where the line's cursor is, so the line's start on the screen is always
/// known from it, even after the buffer has scrolled.
class LineEditor {
 public:
  explicit LineEditor(LineHistory &history) : history_(history) {}

  /// Takes one key; true when the line is done, with result set.
  bool take(const KEY_EVENT_RECORD &key, ConsoleRead &result);

  const std::wstring &text() const { return text_; }

 private:
  bool takeCharacter(wchar_t c, ConsoleRead &result);
  void takeEditKey(WORD key);
  void insert(std::wstring_view piece);
  void eraseBefore();
  void eraseAt();
  void moveTo(std::size_t cursor);
  void show(std::wstring text);
  void redraw(const std::wstring &old, std::size_t oldCursor);
  std::size_t before(std::size_t at) const;
  std::size_t after(std::size_t at) const;

  std::wstring text_;
  std::size_t cursor_ = 0;  ///< index into text_, never inside a surrogate pair
  wchar_t high_ = 0;        ///< the first half of a character beyond the BMP
  LineHistory &history_;
};

/// The index one character before at (a surrogate pair is one character).
std::size_t LineEditor::before(std::size_t at) const {
  if (at == 0)
    return 0;
  return at >= 2 && isLowSurrogate(text_[at - 1]) && isHighSurrogate(text_[at - 2]) ? at - 2
                                                                                    : at - 1;
}

std::size_t LineEditor::after(std::size_t at) const {
  if (at >= text_.size())
    return text_.size();
  return at + 1 < text_.size() && isHighSurrogate(text_[at]) && isLowSurrogate(text_[at + 1])
             ? at + 2
             : at + 1;
}

void LineEditor::moveTo(std::size_t cursor) {
  auto here = cursorCell();
  if (here) {
    long start = here->first - cells(std::wstring_view(text_).substr(0, cursor_));
    placeCursor(start + cells(std::wstring_view(text_).substr(0, cursor)), here->second);
  }
  cursor_ = cursor;
}

/// Writes the line again from its start, blanking what the old one took
/// beyond it, and puts the cursor back in its place.
void LineEditor::redraw(const std::wstring &old, std::size_t oldCursor) {
  auto here = cursorCell();
  if (!here)
    return;
  long start = here->first - cells(std::wstring_view(old).substr(0, oldCursor));
  placeCursor(start, here->second);
  long taken = cells(text_), blanks = std::max(0L, cells(old) - taken);
  echo(text_);
  echo(std::wstring(std::size_t(blanks), L' '));
  // From the end written, so that a buffer that scrolled meanwhile is right.
  auto end = cursorCell();
  if (end)
    placeCursor(end->first - taken - blanks + cells(std::wstring_view(text_).substr(0, cursor_)),
                end->second);
}

void LineEditor::insert(std::wstring_view piece) {
  if (cursor_ == text_.size()) {
    text_ += piece;
    cursor_ = text_.size();
    auto before = cursorCell();
    echo(piece);  // typing at the end: no need to write the line again
    auto after = cursorCell();
    if (!wideCellsKnown && isWide(piece.back()) && before && after &&
        after->first > before->first && after->first - before->first <= 2) {
      wideCells = after->first - before->first;
      wideCellsKnown = true;
    }
    return;
  }
  std::wstring old = text_;
  std::size_t oldCursor = cursor_;
  text_.insert(cursor_, piece);
  cursor_ += piece.size();
  redraw(old, oldCursor);
}

void LineEditor::eraseBefore() {
  if (cursor_ == 0)
    return;
  if (cursor_ == text_.size()) {
    bool wide = isWide(text_.back());
    text_.erase(before(cursor_));
    cursor_ = text_.size();
    echo(wide ? L"\b\b  \b\b" : L"\b \b");
    return;
  }
  std::wstring old = text_;
  std::size_t oldCursor = cursor_, from = before(cursor_);
  text_.erase(from, cursor_ - from);
  cursor_ = from;
  redraw(old, oldCursor);
}

void LineEditor::eraseAt() {
  if (cursor_ == text_.size())
    return;
  std::wstring old = text_;
  text_.erase(cursor_, after(cursor_) - cursor_);
  redraw(old, cursor_);
}

/// Shows a line from the history in place of the one being typed, the cursor
/// at its end.
void LineEditor::show(std::wstring text) {
  std::wstring old = std::move(text_);
  std::size_t oldCursor = cursor_;
  text_ = std::move(text);
  cursor_ = text_.size();
  redraw(old, oldCursor);
}

void LineEditor::takeEditKey(WORD key) {
  switch (key) {
    case VK_LEFT:
      return moveTo(before(cursor_));
    case VK_RIGHT:
      return moveTo(after(cursor_));
    case VK_HOME:
      return moveTo(0);
    case VK_END:
      return moveTo(text_.size());
    case VK_DELETE:
      return eraseAt();
    case VK_UP:
      if (auto line = history_.older(text_))
        show(*line);
      return;
    case VK_DOWN:
      if (auto line = history_.newer())
        show(*line);
      return;
  }
}

bool LineEditor::takeCharacter(wchar_t c, ConsoleRead &result) {
  switch (c) {
    case kCtrlC:
      moveTo(text_.size());
      echo(L"^C\n");
      result = ConsoleRead::Interrupted;
      return true;
    case kEnter:
      moveTo(text_.size());
      echo(L"\n");
      result = ConsoleRead::Line;
      return true;
    case kCtrlD:
    case kCtrlZ:
      if (!text_.empty())
        return false;
      result = ConsoleRead::End;
      return true;
    case kBackspace:
      eraseBefore();
      return false;
    // Home and End as a terminal's readline has them too: Wine's console does
    // not know the keys of every terminal (tmux sends Home as ESC [ 1 ~).
    case kCtrlA:
      moveTo(0);
      return false;
    case kCtrlE:
      moveTo(text_.size());
      return false;
  }
  if (isHighSurrogate(c)) {
    high_ = c;
    return false;
  }
  if (isLowSurrogate(c)) {
    if (high_)
      insert(std::wstring{high_, c});
    high_ = 0;
    return false;
  }
  high_ = 0;
  if (c >= L' ')
    insert(std::wstring_view(&c, 1));  // other control keys do nothing here
  return false;
}

bool LineEditor::take(const KEY_EVENT_RECORD &key, ConsoleRead &result) {
  if (key.uChar.UnicodeChar == 0) {
    if (std::find(std::begin(kEditKeys), std::end(kEditKeys), key.wVirtualKeyCode) !=
        std::end(kEditKeys))
      takeEditKey(key.wVirtualKeyCode);
    return false;
  }
  return takeCharacter(key.uChar.UnicodeChar, result);
}

/// Reads keys until the line is done.
ConsoleRead readKeys(HANDLE in, LineEditor &editor) {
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
      if (editor.take(key, result))
        return result;
  }
}

// The lines entered at the console in this run, for Up and Down.
LineHistory history;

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
  LineEditor editor(history);
  ConsoleRead result = readKeys(in, editor);
  reading = false;
  SetConsoleMode(in, mode);
  if (result == ConsoleRead::Line)
    history.add(editor.text());
  line = result == ConsoleRead::Line ? inConsoleCodePage(editor.text()) : std::string();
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
