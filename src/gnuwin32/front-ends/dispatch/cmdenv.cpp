#include "cmdenv.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "Vekenviron.h"
#include "environ_value.h"
#include "exit_status.h"
#include "layout.h"
#include "owned_user.h"
#include "path_value.h"
#include "utf16.h"
#include "vekhome.h"
#include "vekversion.h"

namespace {

constexpr char kEnvironFile[] = "/etc/Vekcmd_environ";
constexpr std::size_t kVersionEntrySize = 25;
constexpr std::size_t kArchEntrySize = 30;
char *allocateOrDie(std::size_t size) {
  char *p = static_cast<char *>(std::malloc(size));
  if (!p)
    Vek_Suicide("Allocation error");
  return p;
}

void putHeapEntry(char *entry) { putenv(entry); }  // the environment keeps it

/// PATH as the system holds it, in UTF-8; empty when unset. Read wide: the C
/// runtime's narrow copy of a value past 65,534 UTF-8 bytes is damaged (cut,
/// or wrapped to its length less 65,536), and would be handed on so. Asked
/// with the system's largest value: Wine gives stale data for a larger buffer.
std::string oldPath() {
  std::wstring value(kEnvironValueCharacters + 1, L'\0');
  DWORD n = GetEnvironmentVariableW(L"PATH", value.data(), static_cast<DWORD>(value.size()));
  if (n == 0 || n >= value.size())
    return {};  // no PATH at all: the new one ends after the semicolon
  value.resize(n);
  return utf16_to_utf8(value);
}

/// The home's short form (no blank and no ';' in a short name); std::nullopt
/// when the system has none for it.
std::optional<std::string> shortForm(const char *home) {
  std::wstring wide = utf8_to_utf16(home);
  DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0)
    return std::nullopt;
  std::wstring shortPath(n, L'\0');
  n = GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (n == 0 || n >= shortPath.size())
    return std::nullopt;
  shortPath.resize(n);
  return utf16_to_utf8(shortPath);
}

int setPath(const char *home) {
  std::optional<std::string> path = commands_path_value(home, kArchDir, oldPath(),
                                                        [home] { return shortForm(home); });
  if (!path) {
    std::fprintf(stderr,
                 "the installation home %s holds a ';', which would split PATH, and has no short "
                 "form without one: nothing was run\n",
                 home);
    return kHomeSplitsPath;
  }
  const std::string &value = *path;
  char *entry = static_cast<char *>(std::malloc(value.size() + 6));
  if (!entry || !fits_environment_value(value.c_str())) {
    std::free(entry);
    std::fputs("PATH too long\n", stderr);
    return kPathTooLong;
  }
  std::snprintf(entry, value.size() + 6, "PATH=%s", value.c_str());
  putHeapEntry(entry);
  return kSucceeded;
}

/// The first of TMPDIR, TEMP, TMP that names a directory, else the user directory.
void setTemporaryDirectory(char *user) {
  if (isDir(std::getenv("TMPDIR")))
    return;
  for (const char *name : {"TEMP", "TMP"}) {
    char *dir = std::getenv(name);
    if (isDir(dir)) {
      Vek_putenv_path_cpy("TMPDIR", dir, 0);
      return;
    }
  }
  Vek_putenv_path_cpy("TMPDIR", user, 0);
}

}  // namespace

int isDir(const char *path) {
  if (!path || !*path)
    return 0;
  struct stat info;
  if (stat(path, &info) != 0)
    return 0;
  return (info.st_mode & S_IFDIR) != 0;
}

void set_home_environment(const char *home) {
  Vek_putenv_path_cpy("VEK_HOME", home, 1);
  // sizeof counts the terminating null of kEnvironFile, so the sum needs no extra byte.
  std::size_t size = std::strlen(home) + sizeof kEnvironFile;
  char *file = allocateOrDie(size);
  std::snprintf(file, size, "%s%s", home, kEnvironFile);
  process_Vekenviron(file);
  std::free(file);
}

int set_command_environment(const char *home) {
  char *version = allocateOrDie(kVersionEntrySize);
  std::snprintf(version, kVersionEntrySize, "VEK_VERSION=%s.%s", kVekMajor, kVekMinor);
  putHeapEntry(version);
  putenv(const_cast<char *>("VEK_CMD=Vek CMD"));
  if (int status = setPath(home))
    return status;
  char *arch = allocateOrDie(kArchEntrySize);
  std::snprintf(arch, kArchEntrySize, "VEK_ARCH=/%s", kArchName);
  putHeapEntry(arch);
  Vek_putenv_path_cpy("BINDIR", kArchDir, 0);
  OwnedUser user(getVekUser());
  setTemporaryDirectory(user.get());
  // Only an unset HOME is filled in; an empty one is kept.
  if (!std::getenv("HOME"))
    Vek_putenv_path_cpy("HOME", user.get(), 0);
  return kSucceeded;
}
