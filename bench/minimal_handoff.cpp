// The least a launcher can do, for comparison with the dispatchers: start the
// next program of its folder with the rest of its own command line, wait for
// it and end with its status. Named hop1.exe it starts hop2.exe beside it,
// named hopvek.exe Vek.exe; under any other name, Vekterm.exe (the benchmark's
// child). Two of them in a row are the floor for the architecture
// dispatcher's chain; one in the place of either launcher of the chain shows
// what the other one costs.
#include <windows.h>

#include <string>

namespace {

/// The command line after its first token (the program), blanks and all.
const wchar_t *argumentsOf(const wchar_t *line) {
  bool quoted = false;
  for (; *line && (quoted || (*line != L' ' && *line != L'\t')); line++)
    if (*line == L'"')
      quoted = !quoted;
  return line;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  std::size_t slash = path.find_last_of(L'\\');
  std::wstring next = path.substr(0, slash + 1);
  std::wstring name = path.substr(slash + 1);
  next += name == L"hop1.exe" ? L"hop2.exe" : name == L"hopvek.exe" ? L"Vek.exe" : L"Vekterm.exe";
  std::wstring line = L"\"" + next + L"\"" + argumentsOf(GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(next.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 3;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return int(status);
}
