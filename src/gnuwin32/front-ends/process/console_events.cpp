#include "console_events.h"

#include <atomic>

namespace {

/// Set once per child and only read by the handler, which runs on a thread of
/// its own; the handle is never closed.
std::atomic<HANDLE> waitedFor{nullptr};

bool endsThisProcess(DWORD type) {
  return type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

BOOL WINAPI CtrlHandler(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT)
    return TRUE;
  if (endsThisProcess(type))
    if (HANDLE child = waitedFor.load())
      WaitForSingleObject(child, kCloseWaitMs);
  return FALSE;
}

void leave_console_to_child(HANDLE process) {
  static const bool installed = SetConsoleCtrlHandler(CtrlHandler, TRUE);
  (void)installed;
  HANDLE own = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE,
                      0))
    waitedFor.store(own);
}
