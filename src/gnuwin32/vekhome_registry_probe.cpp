// Prints what get_VEK_HOME finds: probe [value], where a value (UTF-8) is put
// into the system's environment block as VEK_HOME after start, so that only
// the block holds it. Status 101: null; 102: the C runtime's copy saw that value.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vekhome.h"

namespace {

std::wstring fromUtf8(const char *s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, s, -1, wide.data(), n);
  return wide;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) {
    SetEnvironmentVariableW(L"VEK_HOME", fromUtf8(argv[1]).c_str());
    const char *seen = std::getenv("VEK_HOME");
    if (seen && std::strcmp(seen, argv[1]) == 0)
      return 102;
  }
  char *home = get_VEK_HOME();
  if (!home)
    return 101;
  std::fputs(home, stdout);
  free_VEK_HOME(home);
  return 0;
}
