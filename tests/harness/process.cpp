#include "process.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <thread>

#include "text.h"
#include "trees.h"

namespace {

struct Caseless {
  bool operator()(const std::wstring &a, const std::wstring &b) const {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }
};

std::wstring environmentBlock(const RunOptions &options) {
  std::map<std::wstring, std::wstring, Caseless> vars;
  std::vector<std::wstring> hidden;  // "=C:=C:\..." entries, kept first
  wchar_t *block = GetEnvironmentStringsW();
  for (wchar_t *p = block; *p; p += wcslen(p) + 1) {
    std::wstring entry = p;
    auto eq = entry.find(L'=', 1);
    if (entry[0] == L'=' || eq == std::wstring::npos)
      hidden.push_back(entry);
    else
      vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(block);
  for (const auto &[name, value] : options.env) {
    if (value)
      vars[name] = *value;
    else
      vars.erase(name);
  }
  std::wstring out;
  for (const auto &h : hidden)
    out += h + L'\0';
  for (const auto &[name, value] : vars)
    out += name + L'=' + value + L'\0';
  out += L'\0';
  return out;
}

std::string asText(const std::string &raw) {
  std::string text;
  for (size_t i = 0; i < raw.size(); i++)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
      text += raw[i];
  return text;
}

void drain(HANDLE pipe, std::string *into) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
    into->append(buf, n);
}

}  // namespace

std::wstring quote_for_test(const std::wstring &arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      backslashes++;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

RunResult run_line(const std::wstring &cmdline, const RunOptions &options,
                   const std::wstring &application) {
  RunResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE bothFile = INVALID_HANDLE_VALUE;
  if (!options.output_file.empty()) {
    // One handle for both, as the command interpreter's 2>&1 duplicates it:
    // the streams share the file's position, and their order is the writes'.
    bothFile = CreateFileW(options.output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (bothFile == INVALID_HANDLE_VALUE)
      return result;
  }
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (options.input_pipe.child) {
    inRead = options.input_pipe.child;
    inWrite = options.input_pipe.ours;
  } else {
    CreatePipe(&inRead, &inWrite, &inherit, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  }
  if (options.output_pipe.child) {
    outWrite = options.output_pipe.child;
    outRead = options.output_pipe.ours;
  } else {
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  }
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.no_input ? nullptr : inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  if (bothFile != INVALID_HANDLE_VALUE)
    startup.hStdOutput = startup.hStdError = bothFile;
  if (options.show_window) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = *options.show_window;
  }
  PROCESS_INFORMATION process{};
  std::wstring env = environmentBlock(options);
  std::wstring line = cmdline;
  // Wine, heavily loaded, now and then fails a start with "internal error";
  // that is not what a test is about, so try again.
  for (int attempt = 0; attempt < 5; attempt++, Sleep(200)) {
    result.started = CreateProcessW(application.empty() ? nullptr : application.c_str(),
                                    line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                    env.data(), options.cwd.empty() ? nullptr : options.cwd.c_str(),
                                    &startup, &process);
    if (result.started || GetLastError() != ERROR_INTERNAL_ERROR)
      break;
    line = cmdline;
  }
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (bothFile != INVALID_HANDLE_VALUE)
    CloseHandle(bothFile);
  if (!result.started) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
  }
  std::thread outReader(drain, outRead, &result.raw_out);
  std::thread errReader(drain, errRead, &result.raw_err);
  DWORD written = 0;
  if (!options.input.empty())
    WriteFile(inWrite, options.input.data(), DWORD(options.input.size()), &written, nullptr);
  // A terminal's pipe stays open while the child runs, as a terminal's would:
  // a child that looks at a closed one sees a broken pipe instead.
  bool keepInputOpen = options.input_pipe.child != nullptr;
  if (!keepInputOpen)
    CloseHandle(inWrite);
  if (WaitForSingleObject(process.hProcess, options.timeout_ms) == WAIT_TIMEOUT) {
    result.timed_out = true;
    TerminateProcess(process.hProcess, 0xDEAD);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  GetExitCodeProcess(process.hProcess, &result.status);
  if (keepInputOpen)
    CloseHandle(inWrite);
  outReader.join();
  errReader.join();
  if (!options.output_file.empty())
    result.raw_out = read_file(options.output_file);
  result.out = asText(result.raw_out);
  result.err = asText(result.raw_err);
  CloseHandle(outRead);
  CloseHandle(errRead);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

RunResult run(const std::wstring &program, const std::vector<std::string> &args,
              const RunOptions &options) {
  std::wstring line = quote_for_test(program);
  for (const auto &arg : args)
    line += L" " + quote_for_test(widen(arg));
  return run_line(line, options, program);
}

Started::Started(Started &&other) noexcept { *this = std::move(other); }

Started &Started::operator=(Started &&other) noexcept {
  std::swap(process_, other.process_);
  std::swap(thread_, other.thread_);
  std::swap(output_, other.output_);
  std::swap(pid_, other.pid_);
  return *this;
}

Started::~Started() {
  if (process_) {
    TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
  if (thread_)
    CloseHandle(thread_);
  if (output_)
    CloseHandle(output_);
}

void Started::kill() {
  TerminateProcess(process_, 0xDEAD);
  WaitForSingleObject(process_, 10000);
}

bool Started::outputClosedWithin(unsigned ms) {
  char buf[4096];
  for (ULONGLONG start = GetTickCount64();; Sleep(10)) {
    DWORD available = 0, n = 0;
    if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
      return GetLastError() == ERROR_BROKEN_PIPE;
    if (available > 0) {
      ReadFile(output_, buf, std::min<DWORD>(available, sizeof buf), &n, nullptr);
      continue;
    }
    if (GetTickCount64() - start > ms)
      return false;
  }
}

Started start_program(const std::wstring &program, const std::vector<std::string> &args,
                      const RunOptions &options, bool suspended) {
  // The child inherits every inheritable handle, and this program's own
  // standard handles hold the test runner's pipe: a child that Wine leaves in
  // its start-up when its parent is killed (see NOTES) would keep that pipe
  // open, and the runner would wait for the test's output until its time-out.
  // The child has its own handles below; this program's stay its own.
  static const bool ownHandlesKept = [] {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
      if (HANDLE h = GetStdHandle(which); h && h != INVALID_HANDLE_VALUE)
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    return true;
  }();
  (void)ownHandlesKept;
  Started started;
  std::wstring line = quote_for_test(program);
  for (const auto &arg : args)
    line += L" " + quote_for_test(widen(arg));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite;
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = startup.hStdError = outWrite;
  std::wstring env = environmentBlock(options);
  PROCESS_INFORMATION process{};
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (suspended ? CREATE_SUSPENDED : 0);
  bool ok = false;
  for (int attempt = 0; attempt < 5 && !ok; attempt++) {
    std::wstring attemptLine = line;
    ok = CreateProcessW(program.c_str(), attemptLine.data(), nullptr, nullptr, TRUE, flags,
                        env.data(), options.cwd.empty() ? nullptr : options.cwd.c_str(), &startup,
                        &process);
    if (!ok && GetLastError() != ERROR_INTERNAL_ERROR)
      break;
  }
  CloseHandle(outWrite);
  CloseHandle(nul);
  if (!ok) {
    CloseHandle(outRead);
    return started;
  }
  started.process_ = process.hProcess;
  started.thread_ = process.hThread;
  started.output_ = outRead;
  started.pid_ = process.dwProcessId;
  return started;
}
