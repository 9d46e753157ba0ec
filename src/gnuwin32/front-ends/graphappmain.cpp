// The entry shared by Vekterm and Vekgui: starts the toolkit, then runs the
// program's AppMain with the runtime's argument vector.
#include <windows.h>

#include <cstdlib>

#include "appmain.h"
#include "graphapp.h"

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE PrevInstance, LPSTR /*CmdLine*/, int CmdShow) {
  GA_startgraphapp(Instance, PrevInstance, CmdShow);
  AppMain(__argc, __argv);
  return 0;
}
