/* Programs outside the tree may link the startup library from C: this file
   must keep compiling as C. */
#include "Vekenviron.h"

int vekenviron_from_c(const char *file) { return process_Vekenviron(file); }
