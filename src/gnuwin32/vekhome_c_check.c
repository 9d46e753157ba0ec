/* Programs outside the tree may link the startup library from C: this file
   must keep compiling as C. */
#include "vekhome.h"

char *vekhome_from_c(int m) {
  char *home = getVEKHOME(m);
  return home;
}
