#include "runcmd.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "cmdline_split.h"

namespace {

std::string systemMessage(DWORD error) {
  char *text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
  std::string message = n ? std::string(text, n) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

std::string withBackslashes(std::string path) {
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

bool isFile(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> environmentValue(const char *name) {
  const char *value = std::getenv(name);
  if (!value)
    return std::nullopt;
  return std::string(value);
}

std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    auto end = list.find(';');
    std::string item(list.substr(0, end));
    std::erase(item, '"');
    if (!item.empty())
      items.push_back(item);
    if (end == std::string_view::npos)
      break;
    list.remove_prefix(end + 1);
  }
  return items;
}

bool hasExtension(std::string_view name) {
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && name.find_first_of("\\/", dot) == std::string_view::npos;
}

/// The file that the command interpreter would run for name: the current
/// directory first, then each directory of PATH, each with the name as given
/// (when it has an extension) and then with each extension of PATHEXT.
std::optional<std::string> resolveAsInterpreter(const std::string &name) {
  std::vector<std::string> extensions =
      splitList(environmentValue("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD"));
  auto tryIn = [&](const std::string &dir) -> std::optional<std::string> {
    std::string base = dir.empty() ? name : dir + "\\" + name;
    if (hasExtension(name) && isFile(base))
      return base;
    for (const auto &ext : extensions)
      if (isFile(base + ext))
        return base + ext;
    return std::nullopt;
  };
  if (name.find_first_of("\\/:") != std::string::npos)
    return tryIn("");
  if (auto found = tryIn("."))
    return found;
  for (const auto &dir : splitList(environmentValue("PATH").value_or("")))
    if (auto found = tryIn(dir))
      return found;
  return std::nullopt;
}

/// Starts program with the command line and waits; nullopt if it cannot start.
std::optional<int> startAndWait(const std::string &program, std::string line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // What this process wrote so far must come before what the child writes.
  std::fflush(stdout);
  std::fflush(stderr);
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    return std::nullopt;
  CloseHandle(process.hThread);
  int status = pwait(process.hProcess);
  CloseHandle(process.hProcess);
  return status;
}

int runThroughInterpreter(const std::string &line) {
  std::fflush(stdout);
  std::fflush(stderr);
  return std::system(line.c_str());
}

}  // namespace

int pwait(HANDLE p) {
  DWORD status = 0;
  WaitForSingleObject(p, INFINITE);
  GetExitCodeProcess(p, &status);
  return static_cast<int>(status);
}

int run_command_line(const std::string &line, ProgramKind kind) {
  std::string inner = strip_outer_quotes(line);
  ProgramWord word = program_word(inner);
  if (kind == ProgramKind::Installed) {
    std::string program = withBackslashes(word.name);
    if (auto status = startAndWait(program, inner))
      return *status;
    std::fprintf(stderr, "unable to run \"%s\": %s\n", program.c_str(),
                 systemMessage(GetLastError()).c_str());
    return kRunNotStarted;
  }
  if (word.name.empty() || is_interpreter_builtin(word.name))
    return runThroughInterpreter(line);
  std::optional<std::string> program = resolveAsInterpreter(word.name);
  if (!program || !is_directly_startable(*program))
    return runThroughInterpreter(line);
  if (auto status = startAndWait(*program, inner))
    return *status;
  return runThroughInterpreter(line);
}
