// Prints what the user-home functions return, from wherever a test runs it:
//   shext_probe user | documents
#include <cstdio>
#include <cstring>

#include "shext.h"

int main(int argc, char **argv) {
  if (argc < 2)
    return 100;
  char *dir = std::strcmp(argv[1], "documents") == 0 ? ShellGetPersonalDirectory() : getVekUser();
  std::fputs(dir ? dir : "(null)", stdout);
  freeVekUser(dir);
  return 0;
}
