/*
 * Supports tests that start a front-end and then check what it called. A Traced folder names the
 * trace file for the run, and read_trace turns that file back into calls for the lookup helpers.
 * Runs can get standard streams whose pipe names follow the MSYS terminal pattern. Linux commands
 * are started through Wine, and their exit status comes back through a file, so paths are
 * translated and quoted for the shell first.
 */
#include "frontend_testing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "line_escape.h"
#include "record.h"
#include "text.h"
#include "trees.h"
#include "unique_handle.h"

namespace {

/// A terminal pipe pair: the server end stays here, the client goes to the child.
struct PtyPipe {
  HANDLE server = INVALID_HANDLE_VALUE;
  HANDLE client = INVALID_HANDLE_VALUE;
  PtyPipe(bool to_child, int number) {
    // Shared by all pairs of this process; with the process id it keeps names apart. Process 420
    // with serial 0, number 0 and to_child gives msys-000001a400000000-pty0-from-master.
    static std::atomic<int> serial{0};
    wchar_t name[128];
    swprintf(name, 128, L"\\\\.\\pipe\\msys-%08lx%08x-pty%d-%ls-master", GetCurrentProcessId(),
             serial++, number, to_child ? L"from" : L"to");
    // The server must exist before the client can open the name. It gets no security attributes,
    // so the child does not inherit it; only the client end is inheritable.
    server = CreateNamedPipeW(name, to_child ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                              PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    client = CreateFileW(name, to_child ? GENERIC_READ : GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                         0, nullptr);
  }
};

}  // namespace

std::wstring installed_program(Home home, const wchar_t *name) {
  return tree_home(home) + L"\\bin\\x64\\" + name;
}

// dir is declared before trace, so it is already set when trace is built from it.
Traced::Traced() : dir(scratch_dir()), trace(dir + L"\\trace.txt") {
  options.env = {{L"VEK_STANDIN_TRACE", trace}};
  options.cwd = dir;
  options.timeoutMs = 30000;
}

// An absent key and an empty value look the same here; all() tells them apart, since it returns no
// element for an absent key.
std::string TraceCall::get(const std::string &key) const {
  for (const auto &[k, v] : fields)
    if (k == key)
      return v;
  return {};
}

std::vector<std::string> TraceCall::all(const std::string &key) const {
  std::vector<std::string> values;
  for (const auto &[k, v] : fields)
    if (k == key)
      values.push_back(v);
  return values;
}

std::vector<TraceCall> read_trace(const std::wstring &file) {
  std::vector<TraceCall> calls;
  std::string text = read_file(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line end still counts as a call.
    if (end == std::string::npos)
      end = text.size();
    std::string_view line(text.data() + start, end - start);
    TraceCall call;
    size_t tab = line.find('\t');
    call.name = std::string(line.substr(0, tab));
    // Values are unescaped only after splitting, so an escaped tab or line end inside one cannot
    // break a field. The first equals sign divides: arg=A=B gives key arg and value A=B.
    while (tab != std::string_view::npos) {
      line.remove_prefix(tab + 1);
      tab = line.find('\t');
      std::string_view field = line.substr(0, tab);
      auto eq = field.find('=');
      call.fields.emplace_back(std::string(field.substr(0, eq)),
                               unescape_line_value(field.substr(eq + 1)));
    }
    calls.push_back(call);
    start = end + 1;
  }
  return calls;
}

bool has_call(const std::vector<TraceCall> &calls, const std::string &name) {
  return find_call(calls, name) != nullptr;
}

std::vector<std::string> call_names(const std::vector<TraceCall> &calls) {
  std::vector<std::string> names;
  for (const auto &c : calls)
    names.push_back(c.name);
  return names;
}

const TraceCall *find_call(const std::vector<TraceCall> &calls, const std::string &name) {
  for (const auto &c : calls)
    if (c.name == name)
      return &c;
  return nullptr;
}

RunResult run_with_terminal_pipes(const std::wstring &program, const std::vector<std::string> &args,
                                  const RunOptions &options, TerminalPipes pipes,
                                  const std::string &input) {
  RunOptions withPipes = options;
  withPipes.input = input;
  if (pipes.input) {
    // PtyPipe has no destructor, so both handles stay open past this block for run() to use.
    PtyPipe ptyIn(true, 0);
    withPipes.inputPipe = {ptyIn.client, ptyIn.server};
  }
  if (pipes.output) {
    PtyPipe ptyOut(false, 0);
    withPipes.outputPipe = {ptyOut.client, ptyOut.server};
  }
  return run(program, args, withPipes);
}

std::optional<std::string> unix_path(const std::wstring &windows_path) {
  using Convert = char *(CDECL *)(const wchar_t *);
  // Wine's kernel32 exports this function; on Windows itself the lookup gives null and the result
  // is nullopt.
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert)
    return std::nullopt;
  char *path = convert(windows_path.c_str());
  if (!path)
    return std::nullopt;
  std::string out = path;
  // Wine allocates the path on the process heap, so it is freed there, after the copy.
  HeapFree(GetProcessHeap(), 0, path);
  return out;
}

bool unix_program_exists(const std::string &path) {
  // Tries Wine's unix path prefix first, then the Z: drive, which usually maps to the Linux root.
  DWORD attributes = GetFileAttributesW((L"\\\\?\\unix" + widen(path)).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return true;
  return GetFileAttributesW((L"Z:" + widen(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string shell_quoted(const std::string &text) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::optional<int> run_unix_script(const std::string &script, unsigned timeoutMs) {
  std::wstring dir = scratch_dir(L"-unix" + std::to_wstring(GetTickCount64()));
  std::wstring done = dir + L"\\done";
  auto scriptPath = unix_path(dir + L"\\script.sh");
  auto donePath = unix_path(done);
  if (!scriptPath || !donePath)
    return std::nullopt;
  // The subshell keeps an exit in the script from skipping the status line: exit 3 leaves 3 in
  // done. Renaming the finished .tmp file means the polling loop never finds done still empty,
  // which atoi would read as 0.
  write_file(dir + L"\\script.sh", "(\n" + script + "\n)\necho $? > " + shell_quoted(*donePath) +
                                       ".tmp\nmv " + shell_quoted(*donePath) + ".tmp " +
                                       shell_quoted(*donePath) + "\n");
  std::wstring line = L"Z:\\bin\\sh " + quote_for_test(widen(*scriptPath));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return std::nullopt;
  UniqueHandle thread(process.hThread), child(process.hProcess);
  // Waits for the file, not the process. After a timeout the script is not stopped and may still
  // be running.
  for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(50))
    if (file_exists(done))
      return std::atoi(read_file(done).c_str());
  return std::nullopt;
}
