// Finding a registered installation: through VEK_HOME, else through the record
// that VekSetReg leaves in the registry.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "narrow_path.h"
#include "unique_key.h"
#include "vekhome.h"

namespace {

constexpr char kVariable[] = "VEK_HOME";
constexpr wchar_t kVariableW[] = L"VEK_HOME";
constexpr char kProductKey[] = "Software\\Tarquel\\Vek";
constexpr char kInstallPath[] = "InstallPath";

char *heapCopy(const char *s, size_t n) {
  char *copy = static_cast<char *>(std::malloc(n + 1));
  if (copy) {
    std::memcpy(copy, s, n);
    copy[n] = '\0';
  }
  return copy;
}

/// VEK_HOME as the system's environment block holds it, in the process code
/// page. Returns false to go on to the registry (unset, empty, unreadable, or
/// holding a character that the code page cannot represent, which would name
/// another folder); true when this step decides, with *home null if memory
/// ran out. Read through the wide call: under a UTF-8 code page Wine's
/// GetEnvironmentVariableA cuts non-ASCII values short.
bool homeFromEnvironmentBlock(char **home) {
  *home = nullptr;
  DWORD size = GetEnvironmentVariableW(kVariableW, nullptr, 0);
  if (size == 0)
    return false;
  std::unique_ptr<wchar_t, decltype(&std::free)> value(
      static_cast<wchar_t *>(std::malloc(size * sizeof(wchar_t))), &std::free);
  if (!value)
    return true;
  DWORD n = GetEnvironmentVariableW(kVariableW, value.get(), size);
  if (n == 0 || n >= size)
    return false;
  *home = Vek_narrow_path(value.get());
  return *home != nullptr;
}

/// "InstallPath" of the product key under root, or null (also when it is not
/// a string); *key_found tells whether the key itself could be opened.
char *vekhome_from_registry(HKEY root, int *key_found) {
  UniqueKey key = open_key(root, kProductKey, KEY_READ);
  if (!key) {
    *key_found = 0;
    return nullptr;
  }
  *key_found = 1;
  char *home = nullptr;
  DWORD size = 0;
  DWORD type = REG_NONE;
  // Only a string is a home: a number or bytes read as text would name some
  // other folder.
  if (RegQueryValueExA(key.get(), kInstallPath, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // One byte more than asked for: the data need not end in a zero byte.
    home = static_cast<char *>(std::calloc(size_t(size) + 1, 1));
    if (home && RegQueryValueExA(key.get(), kInstallPath, nullptr, nullptr,
                                 reinterpret_cast<BYTE *>(home), &size) != ERROR_SUCCESS) {
      std::free(home);
      home = nullptr;
    }
  }
  return home;
}

}  // namespace

extern "C" char *get_VEK_HOME(void) {
  if (const char *value = std::getenv(kVariable))
    return heapCopy(value, std::strlen(value));
  char *home = nullptr;
  if (homeFromEnvironmentBlock(&home))
    return home;
  int found = 0;
  home = vekhome_from_registry(HKEY_CURRENT_USER, &found);
  if (found)
    return home;
  return vekhome_from_registry(HKEY_LOCAL_MACHINE, &found);
}

extern "C" void free_VEK_HOME(char *s) { std::free(s); }
