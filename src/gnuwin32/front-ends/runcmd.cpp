#include "runcmd.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_trace.h"
#include "cmdline.h"
#include "cmdline_split.h"
#include "search_order.h"

namespace {

std::string withBackslashes(std::string path) {
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string environmentValue(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

std::wstring widen(const std::string &text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(n > 0 ? n - 1 : 0);
  return wide;
}

/// The path in the form the wide file functions take at any length: a path
/// over the narrow functions' limit is made absolute and given the "\\?\"
/// prefix, so that a program there is found (and then reported as too long to
/// start) rather than taken for missing.
std::wstring longForm(const std::string &path) {
  std::wstring wide = widen(path);
  if (wide.size() < MAX_PATH)
    return wide;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.starts_with(L"\\\\"))
    return full.starts_with(L"\\\\?\\") ? full : L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool isFile(const std::string &path) {
  DWORD attributes = GetFileAttributesW(longForm(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// Whether the current directory belongs in the search for name: the system
/// says no when NoDefaultCurrentDirectoryInExePath is set.
bool currentDirectoryBelongs(const std::string &name) {
  return NeedCurrentDirectoryForExePathW(widen(name).c_str());
}

std::string fullPath(const std::string &path) {
  DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return path;
  std::string full(n, '\0');
  n = GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

enum class Route { Direct, Interpreter, NotFound };

struct Resolution {
  Route route = Route::NotFound;
  std::string program;  ///< the file for a direct start, or what was looked for
  std::string found;
  std::string interpreterLine;  ///< for Route::Interpreter
};

/// The line for the interpreter that runs the file found instead of the name
/// written, so that the interpreter does no search of its own.
std::string interpreterLineFor(const std::string &file, const ChildLine &line) {
  ProgramWord word = program_word(line.direct);
  std::size_t used = word.name.size() + (word.quoted ? 2 : 0);
  return "\"\"" + file + "\"" + line.direct.substr(std::min(used, line.direct.size())) + "\"";
}

Resolution resolve(const Child &child, const ChildLine &line) {
  Resolution r;
  if (child.search == ProgramSearch::Installed) {
    r.route = Route::Direct;
    r.program = withBackslashes(child.program);
    r.found = "a program of the installation";
    return r;
  }
  std::string name = child.search == ProgramSearch::CommandWord ? program_word(line.direct).name
                                                                : child.program;
  r.program = name;
  bool hasPlace = name.find_first_of("\\/:") != std::string::npos;
  if (child.search == ProgramSearch::CommandWord && !hasPlace && is_interpreter_builtin(name)) {
    r.route = Route::Interpreter;
    r.found = "a command built into the command interpreter";
    r.interpreterLine = line.text;
    return r;
  }
  bool userNamed = child.search == ProgramSearch::CommandWord;
  bool cwdFirst = userNamed && currentDirectoryBelongs(name);
  for (const auto &candidate : search_candidates(name, cwdFirst, userNamed, environmentValue("PATH"),
                                                 environmentValue("PATHEXT"))) {
    if (!isFile(candidate))
      continue;
    r.program = fullPath(candidate);
    bool inCwd = candidate.starts_with(".\\");
    r.found = hasPlace ? "named with its folder"
              : inCwd  ? "found in the current directory"
                       : "found on PATH";
    if (is_directly_startable(r.program)) {
      r.route = Route::Direct;
    } else {
      r.route = Route::Interpreter;
      r.found += ", run by the command interpreter";
      r.interpreterLine = interpreterLineFor(r.program, line);
    }
    return r;
  }
  r.found = cwdFirst ? "not found in the current directory or on PATH" : "not found on PATH";
  return r;
}

int reportNotFound(const std::string &program) {
  std::fprintf(stderr, "unable to run \"%s\": not found on PATH\n", program.c_str());
  return kRunNotStarted;
}

/// The command interpreter's file: COMSPEC when it names an existing file by
/// an absolute path, else cmd.exe of the system folder. Never looked for by
/// name, which would find a cmd.exe planted in the current folder first.
std::string interpreterPath() {
  const char *comspec = std::getenv("COMSPEC");
  if (comspec && is_absolute_folder(comspec) && isFile(comspec))
    return comspec;
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, sizeof system);
  std::string folder =
      n > 0 && n < sizeof system ? std::string(system, n) : "C:\\Windows\\System32";
  return folder + "\\cmd.exe";
}

/// Runs line through the interpreter as the C runtime's system() does (the
/// interpreter, "/c" and the line as it is), but by the interpreter's full
/// path and in the job, like every other child.
int runThroughInterpreter(const std::string &interpreter, const std::string &line,
                          const StartOptions &options) {
  return start_program(interpreter, "\"" + interpreter + "\" /c " + line, options);
}

std::string howStarted(Route route, const std::string &interpreter) {
  switch (route) {
    case Route::Direct:
      return "directly, in a job that ends it when this program ends";
    case Route::Interpreter:
      return "through the command interpreter " + interpreter +
             ", in a job that ends it when this program ends";
    case Route::NotFound:
      break;
  }
  return "not started: the program was not found";
}

}  // namespace

int run_child(const Child &child, const ChildLine &line, const StartOptions &options) {
  Resolution r = resolve(child, line);
  std::string interpreter = r.route == Route::Interpreter ? interpreterPath() : "";
  if (trace_enabled())
    trace_start({r.program, r.found,
                 r.route == Route::Interpreter ? r.interpreterLine : line.direct,
                 howStarted(r.route, interpreter)});
  if (dry_run())
    return 0;
  if (r.route == Route::NotFound)
    return options.notFound ? options.notFound() : reportNotFound(r.program);
  if (options.before)
    if (std::optional<int> status = options.before())
      return *status;
  if (r.route == Route::Interpreter)
    return runThroughInterpreter(interpreter, r.interpreterLine, options);
  return start_program(r.program, line.direct, options);
}

int start_child(const Child &child, const StartOptions &options) {
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return report_line_too_long();
  return run_child(child, *line, options);
}
