#include "system_error_text.h"

#include <windows.h>

#include <cctype>

#include "utf16.h"

namespace {

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

/// text with each "%N" replaced: "%1" by first, the others by "?".
std::string withInsertsFilled(std::wstring_view text, std::string_view first) {
  std::wstring filled;
  std::wstring firstWide = utf8_to_utf16(first);
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] != L'%' || i + 1 >= text.size() || !isDigit(text[i + 1])) {
      filled += text[i];
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && isDigit(text[end]))
      end++;
    filled += text.substr(i, end - i) == L"%1" ? firstWide : L"?";
    i = end - 1;
  }
  return utf16_to_utf8(filled);
}

}  // namespace

std::string system_error_text(unsigned long error, std::string_view first_insert) {
  // The wide call: the helper runs in the system's ANSI code page, the
  // programs in UTF-8, and both want the text whole.
  wchar_t *text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  std::string message = n ? withInsertsFilled(std::wstring_view(text, n), first_insert) : "";
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  std::string number = "error " + std::to_string(error);
  return message.empty() ? number : message + " (" + number + ")";
}
