// Prints what get_VEK_HOME finds: probe [value], where a value (UTF-8) is put
// into the system's environment block as VEK_HOME after start, so that only
// the block holds it. Status 101: null; 102: the C runtime's copy saw that value.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "utf16.h"
#include "vekhome.h"

namespace {}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) {
    SetEnvironmentVariableW(L"VEK_HOME", utf8_to_utf16(argv[1]).c_str());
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
