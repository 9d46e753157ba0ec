#include "process.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <thread>

#include "text.h"
#include "trees.h"
#include "unique_handle.h"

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

namespace {

/// The child's ends and this process's ends of its three standard streams,
/// and the one file for both output streams when the options name one.
struct ChildStreams {
  UniqueHandle inRead, inWrite;
  UniqueHandle outRead, outWrite;
  UniqueHandle errRead, errWrite;
  UniqueHandle bothFile;
};

/// A pipe whose end for the child (read, when childReads) is inheritable and
/// whose end for this process is not.
void makePipe(UniqueHandle &read, UniqueHandle &write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0))
    return;
  read.reset(r);
  write.reset(w);
  SetHandleInformation(childReads ? w : r, HANDLE_FLAG_INHERIT, 0);
}

/// Makes the streams the options ask for; false if the output file cannot be
/// made.
bool openStreams(const RunOptions &options, ChildStreams &streams) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!options.outputFile.empty()) {
    // One handle for both, as the command interpreter's 2>&1 duplicates it:
    // the streams share the file's position, and their order is the writes'.
    streams.bothFile.reset(CreateFileW(options.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!is_open(streams.bothFile))
      return false;
  }
  if (options.inputPipe.child) {
    streams.inRead.reset(options.inputPipe.child);
    streams.inWrite.reset(options.inputPipe.ours);
  } else {
    makePipe(streams.inRead, streams.inWrite, true);
  }
  if (options.outputPipe.child) {
    streams.outWrite.reset(options.outputPipe.child);
    streams.outRead.reset(options.outputPipe.ours);
  } else {
    makePipe(streams.outRead, streams.outWrite, false);
  }
  makePipe(streams.errRead, streams.errWrite, false);
  return true;
}

STARTUPINFOW startupFor(const RunOptions &options, const ChildStreams &streams) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.noInput ? nullptr : streams.inRead.get();
  startup.hStdOutput = streams.outWrite.get();
  startup.hStdError = streams.errWrite.get();
  if (is_open(streams.bothFile))
    startup.hStdOutput = startup.hStdError = streams.bothFile.get();
  if (options.showWindow) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = *options.showWindow;
  }
  return startup;
}

/// Creates the child; true if it started.
bool createChild(const std::wstring &cmdline, const RunOptions &options,
                 const std::wstring &application, STARTUPINFOW &startup,
                 PROCESS_INFORMATION &process) {
  std::wstring env = environmentBlock(options);
  std::wstring line = cmdline;
  bool started = false;
  // Wine, heavily loaded, now and then fails a start with "internal error";
  // that is not what a test is about, so try again.
  for (int attempt = 0; attempt < 5; attempt++, Sleep(200)) {
    started = CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(),
                             nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                             options.cwd.empty() ? nullptr : options.cwd.c_str(), &startup,
                             &process);
    if (started || GetLastError() != ERROR_INTERNAL_ERROR)
      break;
    line = cmdline;
  }
  return started;
}

/// Feeds the input, waits for the child (ended at the time-out) and reads its
/// status and both output streams into result.
void collect(const RunOptions &options, ChildStreams &streams, const PROCESS_INFORMATION &process,
             RunResult &result) {
  std::thread outReader(drain, streams.outRead.get(), &result.rawOut);
  std::thread errReader(drain, streams.errRead.get(), &result.rawErr);
  DWORD written = 0;
  if (!options.input.empty())
    WriteFile(streams.inWrite.get(), options.input.data(), DWORD(options.input.size()), &written,
              nullptr);
  // A terminal's pipe stays open while the child runs, as a terminal's would:
  // a child that looks at a closed one sees a broken pipe instead.
  bool keepInputOpen = options.inputPipe.child != nullptr;
  if (!keepInputOpen)
    streams.inWrite.reset();
  if (WaitForSingleObject(process.hProcess, options.timeoutMs) == WAIT_TIMEOUT) {
    result.timedOut = true;
    TerminateProcess(process.hProcess, 0xDEAD);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  GetExitCodeProcess(process.hProcess, &result.status);
  if (keepInputOpen)
    streams.inWrite.reset();
  outReader.join();
  errReader.join();
}

}  // namespace

RunResult run_line(const std::wstring &cmdline, const RunOptions &options,
                   const std::wstring &application) {
  RunResult result;
  ChildStreams streams;
  if (!openStreams(options, streams))
    return result;
  STARTUPINFOW startup = startupFor(options, streams);
  PROCESS_INFORMATION process{};
  result.started = createChild(cmdline, options, application, startup, process);
  // The child's ends are the child's now: output ends when it lets go of them.
  streams.inRead.reset();
  streams.outWrite.reset();
  streams.errWrite.reset();
  streams.bothFile.reset();
  if (!result.started)
    return result;
  UniqueHandle thread(process.hThread), child(process.hProcess);
  collect(options, streams, process, result);
  if (!options.outputFile.empty())
    result.rawOut = read_file(options.outputFile);
  result.out = asText(result.rawOut);
  result.err = asText(result.rawErr);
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

Started launch_program(const std::wstring &program, const std::vector<std::string> &args,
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
  UniqueHandle outRead, outWrite;
  makePipe(outRead, outWrite, false);
  UniqueHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = startup.hStdError = outWrite.get();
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
  outWrite.reset();
  nul.reset();
  if (!ok)
    return started;
  started.process_ = process.hProcess;
  started.thread_ = process.hThread;
  started.output_ = outRead.release();
  started.pid_ = process.dwProcessId;
  return started;
}
