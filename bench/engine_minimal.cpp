// The stand-in engine's own minimal start, the baseline for the script
// runner: loads the engine and the toolkit and makes the same calls with the
// same vector, with nothing of a front-end around them.
#include "engine.h"
#include "graphapp.h"

int main(int argc, char **argv) {
  CharacterMode = VekTerm;
  getDLLVersion();
  cmdlineoptions(argc, argv);
  GA_initapp(0, nullptr);
  readconsolecfg();
  Vekf_mainloop();
  return 0;
}
