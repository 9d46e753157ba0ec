#include "interpreter_settings.h"

#include <windows.h>

#include <optional>

#include "system_function.h"

namespace {

using RegGetValueFn = LONG(WINAPI *)(HKEY, const char *, const char *, DWORD, DWORD *, void *,
                                     DWORD *);

/// RegGetValueA, loaded on the one path that needs it: the launchers import
/// nothing but kernel32 and the C runtime at start.
RegGetValueFn regGetValue() {
  return system_function<RegGetValueFn>("advapi32.dll", "RegGetValueA");
}

/// The value as a switch: a DWORD or a string, on for 1, off for 0, and for
/// any other value the side on which no argument can be taken wrongly
/// (unsure).
std::optional<bool> switchValue(RegGetValueFn get, HKEY hive, const char *name, bool unsure) {
  const char *key = "Software\\Microsoft\\Command Processor";
  DWORD number = 0;
  DWORD size = sizeof number;
  if (get(hive, key, name, RRF_RT_REG_DWORD, nullptr, &number, &size) == ERROR_SUCCESS)
    return number == 1 ? true : number == 0 ? false : unsure;
  char text[16] = {};
  size = sizeof text - 1;
  LONG read = get(hive, key, name, RRF_RT_REG_SZ, nullptr, text, &size);
  if (read == ERROR_FILE_NOT_FOUND)
    return std::nullopt;
  if (read == ERROR_SUCCESS && text[0] == '1' && text[1] == '\0')
    return true;
  if (read == ERROR_SUCCESS && text[0] == '0' && text[1] == '\0')
    return false;
  return unsure;  // another number, a long text, another type
}

bool setting(RegGetValueFn get, const char *name, bool fallback, bool unsure) {
  bool value = fallback;
  for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    if (std::optional<bool> v = switchValue(get, hive, name, unsure))
      value = *v;
  return value;
}

}  // namespace

InterpreterSettings read_interpreter_settings() {
  InterpreterSettings settings;
  RegGetValueFn get = regGetValue();
  if (!get)
    return {false, true};  // unknown: the settings under which nothing is taken wrongly
  // Extensions off and delayed expansion on are the settings that refuse.
  settings.extensions = setting(get, "EnableExtensions", settings.extensions, false);
  settings.delayedExpansion = setting(get, "DelayedExpansion", settings.delayedExpansion, true);
  return settings;
}
