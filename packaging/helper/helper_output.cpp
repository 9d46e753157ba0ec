/*
 * Sends each message, ended with CR LF, to one destination shared by the whole process. The handle
 * starts out invalid, which means standard output, so say_into must succeed before the first say()
 * for the file to hold every line.
 */
#include "helper_output.h"

#include <windows.h>

#include "system_error_text.h"
#include "utf16.h"

namespace {

HANDLE output = INVALID_HANDLE_VALUE;

}  // namespace

bool say_into(const std::wstring &path) {
  output = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  return output != INVALID_HANDLE_VALUE;
}

void say(std::wstring_view text) {
  std::wstring line(text);
  line += L"\r\n";
  DWORD written = 0;
  if (output != INVALID_HANDLE_VALUE) {
    // The installer reads the file as UTF-16: every folder name comes back whole.
    WriteFile(output, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
              nullptr);
    return;
  }
  // The first call only measures. The length is passed explicitly, so no terminating NUL is
  // counted or written; characters that the code page lacks are replaced.
  int size = WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

std::wstring system_message(unsigned long error) { return utf8_to_utf16(system_error_text(error)); }
