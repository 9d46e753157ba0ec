#include "child_route.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "child_trace.h"
#include "create_and_wait.h"
#include "exit_status.h"
#include "file_identity.h"
#include "interpreter_settings.h"
#include "system_function.h"
#include "utf16.h"

namespace {

/// The variable's value as the system holds it, in UTF-8; empty when unset.
/// Read wide: the C runtime's narrow copy of a value past 65,534 UTF-8 bytes
/// is damaged. Asked with the system's largest value (32,767 characters):
/// Wine hands back stale data for a larger buffer.
std::string wideEnvironmentValue(const char *name) {
  std::wstring value(32767, L'\0');
  DWORD n = GetEnvironmentVariableW(utf8_to_utf16(name).c_str(), value.data(),
                                    static_cast<DWORD>(value.size()));
  if (n == 0 || n >= value.size())
    return {};
  value.resize(n);
  return utf16_to_utf8(value);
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

std::string systemFolder() {
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, sizeof system);
  return n > 0 && n < sizeof system ? std::string(system, n) : std::string();
}

/// True when this process runs under Wine, whose command interpreter expands a
/// batch file's parameters once more (the system's ntdll says so). ntdll is
/// always loaded; a function-local static here made GCC 12's link-time
/// optimiser fail with an internal error.
bool underWine() {
  using WineVersionFn = const char *(CDECL *)();
  return system_function<WineVersionFn>("ntdll.dll", "wine_get_version") != nullptr;
}

}  // namespace

SystemView windows_system_view() {
  SystemView view;
  view.isFile = [](const std::string &path) { return is_file(path); };
  view.fullPath = fullPath;
  view.currentDirectoryBelongs = [](const std::string &name) {
    return NeedCurrentDirectoryForExePathW(utf8_to_utf16(name).c_str()) != FALSE;
  };
  view.interpreterSettings = read_interpreter_settings;
  view.variable = wideEnvironmentValue;
  view.systemFolder = systemFolder;
  view.underWine = underWine;
  return view;
}

StartPlan plan_child(const Child &child) { return plan_start(child, windows_system_view()); }

std::optional<int> stop_before_start(const StartPlan &plan) {
  if (trace_enabled() && !refused_for_bound(plan))
    trace_start({plan.program, plan.found, plan.line, plan_how(plan)});
  if (plan.route == StartRoute::Refused) {
    std::fputs(plan.message.c_str(), stderr);
    return plan.status;
  }
  if (dry_run())
    return kSucceeded;
  return std::nullopt;
}

int execute(const StartPlan &plan, const StartIo &io) {
  if (plan.route == StartRoute::NotFound || plan.route == StartRoute::Refused) {
    std::fputs(plan.message.c_str(), stderr);
    return plan.status;
  }
  return start_program(plan.file, plan.commandLine, io);
}

int start_child(const Child &child, const StartIo &io) {
  StartPlan plan = plan_child(child);
  if (std::optional<int> status = stop_before_start(plan))
    return *status;
  return execute(plan, io);
}
