// Until the command table lands, a command word is refused plainly.
#include "commands.h"

#include <cstdio>

#include "vekhome.h"

int run_command(int cmdarg, int, char **argv, const char *name, char *home) {
  freeVEKHOME(home);
  std::fprintf(stderr, "%s: the command '%s' is not available in this build\n", name,
               argv[cmdarg]);
  return 1;
}
