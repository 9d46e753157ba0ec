// UTF-8 to UTF-16 and back, for the wide system calls: the one conversion of
// the programs, their stand-ins and their tests. The programs run with the
// UTF-8 code page, so their narrow strings are UTF-8.
#ifndef VEK_GNUWIN32_UTF16_H
#define VEK_GNUWIN32_UTF16_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

/// text (UTF-8) in UTF-16. A byte that is not part of valid UTF-8 becomes
/// U+FFFD, as the system converts it; an empty text gives an empty string.
inline std::wstring utf8_to_utf16(std::string_view text) {
  if (text.empty())
    return {};
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(units > 0 ? units : 0, L'\0');
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), units);
  return wide;
}

/// text (UTF-16) in UTF-8. A lone surrogate becomes U+FFFD; an empty text
/// gives an empty string.
inline std::string utf16_to_utf8(std::wstring_view text) {
  if (text.empty())
    return {};
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                  nullptr);
  std::string utf8(bytes > 0 ? bytes : 0, '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), bytes, nullptr,
                        nullptr);
  return utf8;
}

/// How many UTF-16 code units text (UTF-8) takes: the length the system
/// measures paths and environment values in. 0 for an empty text.
inline std::size_t utf16_length(std::string_view text) {
  if (text.empty())
    return 0;
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  return units > 0 ? std::size_t(units) : 0;
}

#endif
