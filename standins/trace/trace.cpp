/*
 * Collects one trace line per object and writes it when the object dies. The constructor takes the
 * call's name, text and number append tab-separated key=value fields and return the object for
 * chaining, and the destructor appends the line to the file named by an environment variable. A
 * temporary is therefore written at the end of its statement, a named object at the end of its
 * block.
 */
#include "trace.h"

#include <windows.h>

#include <cstdlib>

#include "line_escape.h"

namespace {

constexpr const wchar_t *kTraceVariable = L"VEK_STANDIN_TRACE";

}  // namespace

TraceLine::TraceLine(std::string_view call)
    : line_(call), enabled_(_wgetenv(kTraceVariable) != nullptr) {}

TraceLine &TraceLine::text(std::string_view key, std::string_view value) {
  if (enabled_) {
    line_ += '\t';
    line_ += key;
    line_ += '=';
    line_ += escape_line_value(value);
  }
  return *this;
}

TraceLine &TraceLine::text(std::string_view key, const char *value) {
  // A string_view must not be built from a null pointer.
  return text(key, std::string_view(value ? value : "(null)"));
}

TraceLine &TraceLine::number(std::string_view key, long long value) {
  return text(key, std::string_view(std::to_string(value)));
}

TraceLine::~TraceLine() {
  // The variable is read again because enabled_ records only that it was set at construction; an
  // empty value writes nothing.
  const wchar_t *file = _wgetenv(kTraceVariable);
  if (!enabled_ || !file || !*file)
    return;
  line_ += '\n';
  // Opened for each line: the process may end at any call (exit, GA_exitapp).
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return;
  DWORD written = 0;
  // The whole line goes out in one write, and FILE_APPEND_DATA puts it at the end of the file.
  WriteFile(h, line_.data(), DWORD(line_.size()), &written, nullptr);
  CloseHandle(h);
}
