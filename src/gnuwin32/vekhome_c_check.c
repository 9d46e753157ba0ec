/* Programs outside the tree may link the startup library from C: this file
   must keep compiling as C. */
#include "vekhome.h"

char *vekhome_from_c(int m) {
  char *home = getVEKHOME(m);
  return home;
}

char *registered_home_from_c(void) {
  char *home = get_VEK_HOME();
  return home;
}

void free_registered_home_from_c(char *home) { free_VEK_HOME(home); }
