// The stand-in GUI toolkit: the three operations the front-ends import, each
// traced (see trace.h).
#define VEK_GRAPHAPP_API __declspec(dllexport)
#include "graphapp.h"

#include <cstdlib>

#include "trace.h"

extern "C" {

void GA_startgraphapp(HINSTANCE instance, HINSTANCE previous, int show) {
  TraceLine("GA_startgraphapp")
      .text("instance", instance == GetModuleHandleW(nullptr) ? "module"
                        : instance                            ? "other"
                                                              : "null")
      .text("previous", previous ? "set" : "null")
      .number("show", show);
}

int GA_initapp(int argc, char **argv) {
  TraceLine("GA_initapp").number("argc", argc).text("argv", argv ? "set" : "null");
  return 0;
}

void GA_exitapp(void) {
  TraceLine("GA_exitapp");
  std::exit(1);
}

}  // extern "C"
