// open: opens each file named on the command line with the application that
// the Windows file associations give for it, as a double click would.
//
// open carries no manifest, so its narrow strings would be in the system's
// ANSI code page, which cannot hold most names (日本.txt became ??.txt). It
// therefore takes its arguments and calls the shell in UTF-16, and writes its
// messages so that a name shows as given: to a console as UTF-16, which the
// console shows whatever its code page; to a pipe or a file as UTF-8, the
// encoding of every other program of the installation (a test reading the
// pipe receives the name's UTF-8 bytes, line ends as CR LF).
//
// shell32 is loaded only when a file is opened: imported, it would be loaded
// at every start, and loading it costs about as much as the start itself, so
// printing the usage would take twice as long as it needs.
#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "guarded_entry.h"
#include "system_function.h"
#include "utf16.h"

namespace {

constexpr std::size_t kMaxName = 2000;  // characters of an argument handed to the shell

/// A message around the argument's name.
struct Message {
  std::wstring_view before, after;
};

struct ShellFailure {
  std::array<UINT, 2> codes;
  Message message;
};

// Tried in this order; anything else of 32 or less is the last row's.
constexpr auto kFailures = std::to_array<ShellFailure>({
    {{ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}, {L"'", L"' not found\n"}},
    {{SE_ERR_ASSOCINCOMPLETE, SE_ERR_NOASSOC},
     {L"file association for '", L"' not available or invalid\n"}},
    {{SE_ERR_ACCESSDENIED, SE_ERR_SHARE}, {L"access to '", L"' denied\n"}},
});
constexpr Message kOtherFailure = {L"problem in displaying '", L"'\n"};

constexpr std::wstring_view kUsage =
    L"Usage: Vekcmd open file [file ...]\n\n"
    L"  opens each file with the application given by\n"
    L"  the Windows file association (if any)\n";

/// Writes text on standard error: UTF-16 to a console, else UTF-8 through the
/// C runtime (text mode, so each line ends in CR LF as the other programs').
void writeError(std::wstring_view text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, text.data(), DWORD(text.size()), &written, nullptr);
    return;
  }
  std::string utf8 = utf16_to_utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

const Message &failureMessage(UINT code) {
  for (const auto &failure : kFailures)
    if (failure.codes[0] == code || failure.codes[1] == code)
      return failure.message;
  return kOtherFailure;
}

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }

/// The name handed to the shell: the first 2000 characters, with backslashes.
/// A cut never splits a character made of two UTF-16 units.
std::wstring shellName(std::wstring_view arg) {
  std::wstring name(arg.substr(0, kMaxName));
  if (arg.size() > kMaxName && isHighSurrogate(name.back()))
    name.pop_back();
  for (wchar_t &c : name)
    if (c == L'/')
      c = L'\\';
  return name;
}

/// Hands one file to the shell; the shell's result as an unsigned number.
/// SE_ERR_DLLNOTFOUND when the shell's library cannot be loaded.
UINT openWithAssociation(const std::wstring &name) {
  const auto shellExecute = system_function<decltype(&ShellExecuteW)>("shell32.dll",
                                                                      "ShellExecuteW");
  if (!shellExecute)
    return SE_ERR_DLLNOTFOUND;
  return static_cast<UINT>(reinterpret_cast<INT_PTR>(
      shellExecute(nullptr, L"open", name.c_str(), nullptr, L".", SW_SHOW)));
}

/// The program's run; returns its exit status.
int openAll(int argc, wchar_t **argv) {
  if (argc < 2 || std::wstring_view(argv[1]) == L"--help") {
    writeError(kUsage);
    return kSucceeded;
  }
  int status = kSucceeded;
  for (int i = 1; i < argc; i++) {
    UINT ret = openWithAssociation(shellName(argv[i]));
    if (ret <= 32) {
      status = static_cast<int>(ret) + kOpenFailureOffset;
      const Message &message = failureMessage(ret);
      writeError(std::wstring(message.before) + argv[i] + std::wstring(message.after));
    }
  }
  return status;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
  return guarded_entry([&] { return openAll(argc, argv); });
}
