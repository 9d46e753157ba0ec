// The entry shared by Vekterm and Vekgui: starts the toolkit, then runs the
// program's AppMain with the runtime's argument vector.
#include <windows.h>

#include <cstdlib>  // __argc, __argv

#include "appmain.h"
#include "graphapp.h"
#include "guarded_entry.h"

namespace {

/// The show-window value of the process's start-up information when that sets
/// one, else fallback. The runtime's console start-up, which Vekterm has,
/// always hands WinMain the default, so a shortcut's "Minimized" or
/// "Maximized" would never reach the toolkit.
int startupShowWindow(int fallback) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : fallback;
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE PrevInstance, LPSTR /*CmdLine*/, int CmdShow) {
  return guarded_entry([&] {
    GA_startgraphapp(Instance, PrevInstance, startupShowWindow(CmdShow));
    AppMain(__argc, __argv);
    return 0;
  });
}
