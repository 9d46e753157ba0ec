// Vek: the main command-line program. Without "CMD" it hands its command line
// to the terminal front-end; with it, it runs the command word after "CMD".
#include <cstdlib>
#include <string>

#include "guarded_entry.h"
#include "startup_options.h"
#include "vekcmdfn.h"
#include "wide_args_check.h"

int main(int argc, char **argv) {
  return guarded_entry([&] {
    if (std::optional<int> refused = refuse_unpassable_arguments())
      return *refused;
    int cmdarg = find_cmdarg(argc, argv);
    for (auto entry : startup_entries(cmdarg, argv))
      putenv((new std::string(entry))->data());  // the environment keeps it
    return vekcmdfn(cmdarg, argc, argv);
  });
}
