// Vekcmd: the command program; its first argument is always the command word.
#include "vekcmdfn.h"
#include "wide_args_check.h"

int main(int argc, char **argv) {
  refuse_unpassable_arguments();
  return vekcmdfn(1, argc, argv);
}
