// A program that writes down how it was started, then exits with the status a
// test asks for. Environment: VEK_RECORD names the file to append to,
// VEK_RECORD_ENV the variables to write (separated by ';'), VEK_RECORD_STATUS
// the exit status, VEK_RECORD_STDOUT and VEK_RECORD_STDERR texts to print,
// VEK_RECORD_ALTERNATE=n to write n numbered lines to standard output and
// standard error in turn ("stdout line 1", "stderr line 2", ...), each flushed
// at once so that their order is the order written.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "line_escape.h"
#include "unique_handle.h"
#include "utf16.h"

namespace {

void line(std::string &out, const char *key, const std::string &value) {
  out += key;
  out += ' ';
  out += escape_line_value(value);
  out += '\n';
}

void recordEnvironment(std::string &out) {
  const wchar_t *names = _wgetenv(L"VEK_RECORD_ENV");
  if (!names)
    return;
  std::wstring list = names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(L';', start);
    if (end == std::wstring::npos)
      end = list.size();
    std::wstring name = list.substr(start, end - start);
    if (!name.empty()) {
      // Read from the system's block: it holds exactly what the parent passed.
      SetLastError(0);  // an empty value also gives 0: only the error tells them apart
      DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
      if (size == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        line(out, "unset", utf16_to_utf8(name.c_str()));
      } else {
        std::wstring value(size, L'\0');
        DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), size);
        value.resize(n);
        line(out, "env", utf16_to_utf8(name.c_str()) + "=" + utf16_to_utf8(value.c_str()));
      }
    }
    start = end + 1;
  }
}

void writeAlternately(int lines) {
  for (int i = 1; i <= lines; i++) {
    FILE *stream = i % 2 ? stdout : stderr;
    std::fprintf(stream, "%s line %d\n", i % 2 ? "stdout" : "stderr", i);
    std::fflush(stream);
  }
}

/// Opens path for appending, alone among writers: two recorders that append
/// at once (the handlers that open starts, which it does not wait for) would
/// otherwise both write at the end that each saw, and one record would be
/// lost. Another writer holding the file makes it try again, for up to 60 s.
UniqueHandle openAlone(const wchar_t *path) {
  for (int i = 0; i < 6000; i++, Sleep(10)) {
    UniqueHandle file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (is_open(file) || GetLastError() != ERROR_SHARING_VIOLATION)
      return file;
  }
  return UniqueHandle();
}

void writeRecord(const std::string &out) {
  const wchar_t *path = _wgetenv(L"VEK_RECORD");
  if (!path)
    return;
  UniqueHandle file = openAlone(path);
  if (!is_open(file))
    return;
  SetFilePointer(file.get(), 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file.get(), out.data(), DWORD(out.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  std::string out;
  wchar_t module[32768];
  GetModuleFileNameW(nullptr, module, 32768);
  line(out, "module", utf16_to_utf8(module));
  line(out, "cmdline", utf16_to_utf8(GetCommandLineW()));
  line(out, "pid", std::to_string(GetCurrentProcessId()));
  for (int i = 0; i < argc; i++)
    line(out, "arg", argv[i]);
  int wargc = 0;
  wchar_t **wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  for (int i = 0; i < wargc; i++)
    line(out, "warg", utf16_to_utf8(wargv[i]));
  wchar_t cwd[32768];
  GetCurrentDirectoryW(32768, cwd);
  line(out, "cwd", utf16_to_utf8(cwd));
  recordEnvironment(out);
  out += "end\n";

  writeRecord(out);
  if (const char *text = std::getenv("VEK_RECORD_STDOUT"))
    std::fputs(text, stdout);
  if (const char *text = std::getenv("VEK_RECORD_STDERR"))
    std::fputs(text, stderr);
  if (const char *count = std::getenv("VEK_RECORD_ALTERNATE"))
    writeAlternately(std::atoi(count));
  if (const char *wait = std::getenv("VEK_RECORD_WAIT_MS")) {
    Sleep(static_cast<DWORD>(std::atoi(wait)));
    writeRecord(out);
  }
  const char *status = std::getenv("VEK_RECORD_STATUS");
  return status ? std::atoi(status) : 0;
}
