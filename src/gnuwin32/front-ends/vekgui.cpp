// Vekgui, the windowed front-end of the engine: the engine's console is a
// window set up by the engine with the GUI toolkit; started from a console,
// the program writes to that console.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appmain.h"
#include "engine.h"
#include "graphapp.h"
#include "vekversion.h"

static char Vekversion[25];

char *getVekVersion(void) {
  std::snprintf(Vekversion, sizeof Vekversion, "%s.%s", kVekMajor, kVekMinor);
  return Vekversion;
}

namespace {

constexpr char kBoxTitle[] = "Terminating";
constexpr UINT kBoxStyle = MB_TASKMODAL | MB_ICONERROR;

/// A message box with no owner. user32 is loaded only on these failure paths,
/// so that a normal start imports no more than it needs.
void reportInBox(const char *text) {
  HMODULE user32 = LoadLibraryExA("user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto box = user32 ? reinterpret_cast<decltype(&MessageBoxA)>(
                          reinterpret_cast<void *>(GetProcAddress(user32, "MessageBoxA")))
                    : nullptr;
  if (box)
    box(nullptr, text, kBoxTitle, kBoxStyle);
}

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
    reportInBox("VEK.DLL version does not match");
    std::exit(1);
  }
  cmdlineoptions(argc, argv);
  if (!setupui()) {
    reportInBox("Error setting up console.  Try --vanilla option.");
    GA_exitapp();
    std::exit(1);  // a toolkit whose GA_exitapp returns must not lead into the loop
  }
  useParentConsole();
  Vekf_mainloop();
  return 0;
}
