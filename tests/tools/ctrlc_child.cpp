// A child that waits for Ctrl-C: prints "waiting for Ctrl-C", then exits with
// 42 when a Ctrl-C or Ctrl-Break event reaches it, or 1 after 60 seconds.
#include <windows.h>

#include <cstdio>

namespace {

HANDLE arrived;

BOOL WINAPI onEvent(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
    return FALSE;
  SetEvent(arrived);
  return TRUE;
}

}  // namespace

int main() {
  arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onEvent, TRUE);
  std::puts("waiting for Ctrl-C");
  std::fflush(stdout);
  return WaitForSingleObject(arrived, 60000) == WAIT_OBJECT_0 ? 42 : 1;
}
