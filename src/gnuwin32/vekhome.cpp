// Finding the installation home from the running program's own path.
#include "vekhome.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modulename.h"
#include "startup_status.h"
#include "terminating_box.h"

namespace {

constexpr char kWhiteSpace[] = " \t\n\v\f\r";

bool holdsWhiteSpace(const char *s) { return std::strpbrk(s, kWhiteSpace) != nullptr; }

[[noreturn]] void reportInstallationProblem() {
  show_terminating_box("Installation problem");
  std::exit(kInstallationProblem);
}

/// The running program's full path in a heap buffer, or null.
char *moduleFileName() {
  std::optional<std::string> path = running_program_path();
  if (!path)
    return nullptr;
  // Taken from malloc because the release functions call std::free; the extra byte holds the
  // terminating null.
  char *buf = static_cast<char *>(std::malloc(path->size() + 1));
  if (buf)
    std::memcpy(buf, path->c_str(), path->size() + 1);
  return buf;
}

}  // namespace

extern "C" char *getVEKHOMElong(int m) {
  char *path = moduleFileName();
  if (!path)
    return nullptr;
  // Each turn cuts at the last backslash: with m = 2, C:\Vek\bin\x.exe becomes C:\Vek\bin, then
  // C:\Vek. A negative m, like 0, leaves the path whole.
  for (int i = 0; i < m; i++) {
    char *sep = std::strrchr(path, '\\');
    if (!sep) {
      std::free(path);
      reportInstallationProblem();
    }
    *sep = '\0';
  }
  return path;
}

extern "C" void freeVEKHOMElong(char *s) { std::free(s); }

extern "C" char *getVEKHOME(int m) {
  char *longForm = getVEKHOMElong(m);
  if (!longForm || !holdsWhiteSpace(longForm))
    return longForm;
  // Without a buffer the call returns the size needed, terminating null included, or 0 on failure.
  DWORD size = GetShortPathNameA(longForm, nullptr, 0);
  if (size == 0)
    return longForm;
  char *shortForm = static_cast<char *>(std::malloc(size));
  if (!shortForm)
    return longForm;
  DWORD n = GetShortPathNameA(longForm, shortForm, size);
  // On success n excludes the terminating null, so it is below size; n >= size means that the
  // short form no longer fits the buffer.
  if (n == 0 || n >= size) {
    std::free(shortForm);
    return longForm;
  }
  // Only one of the two buffers is handed out, so the other is freed here, as shortForm is on the
  // failure path.
  std::free(longForm);
  return shortForm;
}

extern "C" void freeVEKHOME(char *s) { std::free(s); }

extern "C" void Vek_putenv_path_cpy(const char *varname, const char *value, int fixslash) {
  // The 2 is for '=' and the terminating null: "A" and "bc" need 1 + 2 + 2 = 5 bytes for "A=bc".
  size_t size = std::strlen(varname) + std::strlen(value) + 2;
  char *assignment = static_cast<char *>(std::malloc(size));
  if (!assignment)
    Vek_Suicide("Allocation error");
  std::snprintf(assignment, size, "%s=%s", varname, value);
  if (fixslash)
    for (char *p = assignment; *p; p++)
      if (*p == '\\')
        *p = '/';
  putenv(assignment);  // stays allocated: the environment now owns it
}

extern "C" void Vek_Suicide(const char *s) {
  std::fprintf(stderr, "FATAL ERROR:%s\n", s);
  std::exit(kFatalError);
}
