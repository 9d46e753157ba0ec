// Calls the installation-home functions from wherever a test has copied this
// program, and prints what they return: probe long|short|suicide|putenv ...
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vekhome.h"

int main(int argc, char **argv) {
  if (argc < 3)
    return 100;
  const char *mode = argv[1];
  if (std::strcmp(mode, "suicide") == 0)
    Vek_Suicide(argv[2]);
  if (std::strcmp(mode, "putenv") == 0 && argc == 5) {
    Vek_putenv_path_cpy(argv[2], argv[3], std::atoi(argv[4]));
    const char *value = std::getenv(argv[2]);
    std::fputs(value ? value : "(unset)", stdout);
    return 0;
  }
  int m = std::atoi(argv[2]);
  char *home = std::strcmp(mode, "long") == 0 ? getVEKHOMElong(m) : getVEKHOME(m);
  if (!home)
    return 101;
  std::fputs(home, stdout);
  std::strcmp(mode, "long") == 0 ? freeVEKHOMElong(home) : freeVEKHOME(home);
  return 0;
}
