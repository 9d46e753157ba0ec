/* Programs outside the tree may link the startup library from C: this file
   must keep compiling as C. */
#include "shext.h"

char *vekuser_from_c(void) { return getVekUser(); }
