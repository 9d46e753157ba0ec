#include "console_file.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "utf8.h"

namespace {

std::string trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

/// etc\Vekconsole two levels above the engine library (bin\x64).
std::string installedConfig() {
  HMODULE self = nullptr;
  // Looks the module up by this function's own address, which yields the library holding this code
  // rather than the program. The reference count is unchanged, so there is nothing to release.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&installedConfig), &self);
  char path[MAX_PATH * 3];
  DWORD n = GetModuleFileNameA(self, path, sizeof path);
  std::string dir(path, n < sizeof path ? n : 0);
  // The first pass drops the file name, the next two the folders: C:\V\bin\x64\e.dll ends as C:\V.
  for (int up = 0; up < 3 && !dir.empty(); up++)
    dir.erase(dir.find_last_of('\\') == std::string::npos ? 0 : dir.find_last_of('\\'));
  std::string file = dir + "\\etc\\Vekconsole";
  return GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : file;
}

// Names must match exactly; a repeated name keeps its last value.
void apply(ConsoleConfig &config, const std::string &name, const std::string &value) {
  if (name == "historysize")
    config.history_size = std::atoi(value.c_str());
  else if (name == "historyfile")
    config.history_file = value;
  else if (name == "restorehistory")
    config.restore_history = value == "yes" || value == "1";
}

}  // namespace

ConsoleConfig read_console_config() {
  ConsoleConfig config;
  const char *named = std::getenv("VEK_STANDIN_CONSOLECFG");
  config.file = named ? named : installedConfig();
  if (config.file.empty())
    return config;
  FILE *f = _wfopen(wide(config.file).c_str(), L"r");
  if (!f)
    return config;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string_view text = line;
    // Cut before "=" is sought, so "# a = 1" sets nothing.
    if (auto hash = text.find('#'); hash != std::string_view::npos)
      text = text.substr(0, hash);
    auto eq = text.find('=');
    if (eq != std::string_view::npos)
      apply(config, trim(text.substr(0, eq)), trim(text.substr(eq + 1)));
  }
  std::fclose(f);
  return config;
}

int count_history(const char *file) {
  if (!file)
    return -1;
  FILE *f = _wfopen(wide(file).c_str(), L"r");
  if (!f)
    return -1;
  int lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;)
    lines += c == '\n';
  std::fclose(f);
  return lines;
}
