// A child that waits for Ctrl-C: prints "waiting for Ctrl-C", then exits with
// 42 when a Ctrl-C or Ctrl-Break event reaches it, or 1 after 60 seconds.
// Environment: VEK_CTRLC_READY names a file written once it is waiting (for a
// route whose output goes to a file); VEK_CTRLC_CLEANUP_MS makes it clean up
// that long after the event, and VEK_CTRLC_DONE names a file written when the
// clean-up is over - a child ended half-way through never writes it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

HANDLE arrived;

BOOL WINAPI onEvent(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
    return FALSE;
  SetEvent(arrived);
  return TRUE;
}

void writeFileNamedBy(const char *variable, const char *text) {
  if (const char *name = std::getenv(variable))
    if (FILE *f = std::fopen(name, "wb")) {
      std::fputs(text, f);
      std::fclose(f);
    }
}

}  // namespace

int main() {
  arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onEvent, TRUE);
  std::puts("waiting for Ctrl-C");
  std::fflush(stdout);
  writeFileNamedBy("VEK_CTRLC_READY", "waiting\n");
  if (WaitForSingleObject(arrived, 60000) != WAIT_OBJECT_0)
    return 1;
  if (const char *ms = std::getenv("VEK_CTRLC_CLEANUP_MS"))
    Sleep(static_cast<DWORD>(std::atoi(ms)));
  writeFileNamedBy("VEK_CTRLC_DONE", "cleaned up\n");
  return 42;
}
