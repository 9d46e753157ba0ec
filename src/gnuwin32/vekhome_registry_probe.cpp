// Prints what get_VEK_HOME finds: probe [value], where a value (UTF-8) is put
// into the system's environment block as VEK_HOME after start, so that only
// the block holds it ("{lone}" in it stands for a lone UTF-16 surrogate,
// which UTF-8 cannot carry). Status 101: null; 102: the C runtime's copy saw
// that value.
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
    std::wstring value = utf8_to_utf16(argv[1]);
    if (std::size_t at = value.find(L"{lone}"); at != std::wstring::npos)
      value.replace(at, 6, 1, wchar_t(0xD800));
    SetEnvironmentVariableW(L"VEK_HOME", value.c_str());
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
