/*
 * Builds the environment that a command's child inherits, in two steps. set_home_environment comes
 * first: it sets VEK_HOME and then reads the environment file, whose values may refer to VEK_HOME.
 * set_command_environment then works on the result, putting the architecture directory before
 * whatever PATH the file left and overwriting its VEK_VERSION.
 */
#include "cmdenv.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Vekenviron.h"
#include "environ_value.h"
#include "exit_status.h"
#include "layout.h"
#include "owned_user.h"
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

int setPath(const char *home) {
  const char *old = std::getenv("PATH");
  if (!old)
    old = "";  // no PATH at all: the new one ends after the semicolon
  // The first call only measures. Home D:\Vek and an old PATH of C:\t give 5 + 6 + 1 + 7 + 1 + 4 =
  // 24 characters, so 25 bytes are allocated with the terminator.
  int length = std::snprintf(nullptr, 0, "PATH=%s\\%s;%s", home, kArchDir, old);
  char *entry = length < 0 ? nullptr : static_cast<char *>(std::malloc(length + 1));
  if (entry)
    std::snprintf(entry, length + 1, "PATH=%s\\%s;%s", home, kArchDir, old);
  // Skipping the five characters of "PATH=" leaves the value alone to be measured. Since free
  // accepts null, one branch serves both a failed allocation and a value that is too long.
  if (!entry || !fits_environment_value(entry + 5)) {
    std::free(entry);
    std::fputs("PATH too long\n", stderr);
    return kPathTooLong;
  }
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
