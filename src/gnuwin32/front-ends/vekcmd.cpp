// Vekcmd: the command program; its first argument is always the command word.
#include "guarded_entry.h"
#include "vekcmdfn.h"
#include "wide_args_check.h"

int main(int argc, char **argv) {
  return guarded_entry([&] {
    if (std::optional<int> refused = refuse_unpassable_arguments())
      return *refused;
    return vekcmdfn(1, argc, argv);
  });
}
