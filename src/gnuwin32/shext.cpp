// The user's home directory: environment, Documents folder, current directory.
#include "shext.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "owned_user.h"
#include "system_function.h"
#include "userdir.h"
#include "vekhome.h"

namespace {

// FOLDERID_Documents, spelled out so that no library of known folders is needed.
constexpr GUID kFolderDocuments = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr DWORD kFolderCreate = 0x00008000;  // KF_FLAG_CREATE

using GetKnownFolderPathFn = HRESULT(WINAPI *)(REFGUID, DWORD, HANDLE, PWSTR *);
using TaskMemFreeFn = void(WINAPI *)(void *);

// Allocates with malloc because freeVekUser releases with std::free; the extra byte carries the
// terminating zero. Null when memory runs out.
char *copyOf(const std::string &s) {
  char *copy = static_cast<char *>(std::malloc(s.size() + 1));
  if (copy)
    std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

std::optional<std::string> documentsFolder() {
  OwnedUser path(ShellGetPersonalDirectory());
  if (!path)
    return std::nullopt;
  return std::string(path.get());
}

std::optional<std::string> currentDirectory() {
  // With no buffer the call returns the size including the terminating zero, on success with one
  // the length without it: for C:\Vek, 7 and then 6.
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0)
    return std::nullopt;
  std::string dir(size, '\0');
  DWORD n = GetCurrentDirectoryA(size, dir.data());
  // A result of size or more means the directory changed to a longer one between the two calls, so
  // the buffer holds no usable path.
  if (n == 0 || n >= size)
    return std::nullopt;
  dir.resize(n);
  return dir;
}

[[noreturn]] void noUserDirectory() { Vek_Suicide("Cannot determine Vek user directory"); }

}  // namespace

extern "C" char *ShellGetPersonalDirectory(void) {
  // Loaded here only: importing them would cost every program at every start.
  auto getPath = system_function<GetKnownFolderPathFn>("shell32.dll", "SHGetKnownFolderPath");
  auto taskMemFree = system_function<TaskMemFreeFn>("ole32.dll", "CoTaskMemFree");
  // Both are needed before the first call: without CoTaskMemFree the returned path could not be
  // released.
  if (!getPath || !taskMemFree)
    return nullptr;
  PWSTR wide = nullptr;
  HRESULT result = getPath(kFolderDocuments, kFolderCreate, nullptr, &wide);
  char *path = SUCCEEDED(result) && wide ? Vek_narrow_path(wide) : nullptr;
  // Runs on failure too; CoTaskMemFree ignores null.
  taskMemFree(wide);
  return path;
}

extern "C" char *getVekUser(void) {
  try {
    UserDirectorySources sources;
    sources.vekUser = std::getenv("VEK_USER");
    sources.home = std::getenv("HOME");
    // Handed over uncalled, so shell32 and ole32 are loaded only if the choice gets as far as this
    // source.
    sources.documents = documentsFolder;
    sources.homeDrive = std::getenv("HOMEDRIVE");
    sources.homePath = std::getenv("HOMEPATH");
    sources.currentDirectory = currentDirectory;
    std::optional<std::string> dir = choose_user_directory(sources);
    if (!dir)
      noUserDirectory();
    trim_user_directory(*dir);
    // A null copy falls through to the same fatal end as a caught bad_alloc, so no exception for
    // lack of memory reaches a C caller.
    if (char *copy = copyOf(*dir))
      return copy;
  } catch (const std::bad_alloc &) {
  }
  noUserDirectory();
}

extern "C" void freeVekUser(char *s) { std::free(s); }
