// Vekgui, the windowed front-end of the engine: the engine's console is a
// window set up by the engine with the GUI toolkit; started from a console,
// the program writes to that console.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appmain.h"
#include "engine.h"
#include "exit_status.h"
#include "graphapp.h"
#include "terminating_box.h"

namespace {

/// Started from a console: the standard streams go to it.
void useParentConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS))
    return;
  // Each stream is reopened on its own: one that cannot be stays closed, and
  // the engine runs on.
  std::freopen("CONIN$", "r", stdin);
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int AppMain(int argc, char **argv) {
  CharacterMode = VekGui;
  const char *own = getVekVersion();
  if (std::strcmp(own, getDLLVersion()) != 0) {
    show_terminating_box("VEK.DLL version does not match");
    std::exit(kEngineVersionMismatch);
  }
  cmdlineoptions(argc, argv);
  if (!setupui()) {
    show_terminating_box("Error setting up console.  Try --vanilla option.");
    GA_exitapp();
    std::exit(kGuiSetupFailed);  // a toolkit whose GA_exitapp returns must not lead into the loop
  }
  useParentConsole();
  Vekf_mainloop();
  return 0;
}
