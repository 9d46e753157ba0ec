// Runs a program in this console and writes down the console's code pages
// before and after, and the program's exit status:
//   conprobe OUTFILE PROGRAM [ARGS...]
// It survives console control events (Ctrl-C) to note the program's status.
// OUTFILE gets "before IN OUT", "after IN OUT" and "status N" lines, written
// when the program has ended.
#include <windows.h>

#include <cstdio>
#include <string>

#include "process.h"

namespace {

// Console events are the program's to decide about: the probe itself stays to
// write its notes. (A handler, not SetConsoleCtrlHandler(NULL, TRUE), whose
// "ignore" children would inherit.)
BOOL WINAPI keepProbing(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 3)
    return 2;
  SetConsoleCtrlHandler(keepProbing, TRUE);
  UINT in = GetConsoleCP(), out = GetConsoleOutputCP();
  std::wstring line = quote_for_test(argv[2]);
  for (int i = 3; i < argc; i++)
    line += L" " + quote_for_test(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD status = 0xFFFFFFFF;
  if (CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  FILE *f = _wfopen(argv[1], L"w");
  if (!f)
    return 2;
  std::fprintf(f, "before %u %u\nafter %u %u\nstatus %lu\n", in, out, GetConsoleCP(),
               GetConsoleOutputCP(), status);
  std::fclose(f);
  return 0;
}
