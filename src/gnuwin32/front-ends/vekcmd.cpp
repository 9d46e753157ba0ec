// Vekcmd: the command program; its first argument is always the command word.
#include "vekcmdfn.h"

int main(int argc, char **argv) { return vekcmdfn(1, argc, argv); }
