// Reads an environment file with process_Vekenviron and prints what it did:
//   Vekenviron_probe FILE|- NAME...
// prints "result N", then "NAME=value" or "NAME unset" for each name. "-"
// passes a null file name.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Vekenviron.h"

int main(int argc, char **argv) {
  if (argc < 2)
    return 100;
  const char *file = std::strcmp(argv[1], "-") == 0 ? nullptr : argv[1];
  int result = process_Vekenviron(file);
  std::printf("result %d\n", result);
  for (int i = 2; i < argc; i++) {
    const char *value = std::getenv(argv[i]);
    if (value)
      std::printf("%s=%s\n", argv[i], value);
    else
      std::printf("%s unset\n", argv[i]);
  }
  return 0;
}
