// Uninstall.exe: the start of the uninstaller, which the installation's entry
// in the list of programs names. The uninstaller proper (Uninstall.dat, made
// by NSIS) cannot remove its own file while it runs, and NSIS's own answer,
// a copy in the temporary folder that the first process starts and leaves
// behind, returns before anything is removed: scripts and package managers
// wait for that process alone. This start waits instead: it runs a copy of
// Uninstall.dat from a folder of its own in the temporary folder with _?=
// naming the installation, waits for it and ends with its status. Once the
// removal begins (and not before: it may be cancelled, or another installer
// of Vek may be running), that uninstaller moves this program's file beside
// itself as Uninstall-start.exe (a running program's file can be renamed,
// though not deleted); found there at the end, it goes when Windows next
// starts. Whatever ends this program, the installation keeps its start
// unless the uninstall went through.
//
//   Uninstall.exe [/S] [other options of the uninstaller]
//
// Statuses: the uninstaller's, kStartFailed when it cannot be started, or
// kBusy when another installer or uninstaller of Vek is running.
#include <windows.h>

#include <string>

namespace {

constexpr DWORD kStartFailed = 12;
/// Another installer or uninstaller of Vek is running (Vek.nsi.in's StatusBusy).
constexpr DWORD kBusy = 11;
/// The mutex that one installer or uninstaller of Vek holds for its whole run
/// (Vek.nsi.in's RUN_MUTEX).
constexpr wchar_t kRunMutex[] = L"Global\\Vek-setup";

std::wstring ownPath() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return path;
}

std::wstring folderOf(const std::wstring &path) { return path.substr(0, path.rfind(L'\\')); }

/// The command line after the program's name, as given.
std::wstring argumentsGiven() {
  const wchar_t *line = GetCommandLineW();
  bool quoted = false;
  for (; *line && (quoted || (*line != L' ' && *line != L'\t')); line++)
    if (*line == L'"')
      quoted = !quoted;
  while (*line == L' ' || *line == L'\t')
    line++;
  return line;
}

bool silent(const std::wstring &arguments) {
  return arguments == L"/S" || arguments.starts_with(L"/S ") ||
         arguments.find(L" /S ") != std::wstring::npos || arguments.ends_with(L" /S");
}

DWORD fail(const std::wstring &arguments, const std::wstring &message) {
  if (!silent(arguments))
    MessageBoxW(nullptr, message.c_str(), L"Vek Uninstall", MB_OK | MB_ICONSTOP);
  return kStartFailed;
}

/// A folder of this run's own in the temporary folder; empty on failure.
std::wstring makeWorkFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH)
    return L"";
  for (int i = 0; i < 100; i++) {
    std::wstring folder = std::wstring(temp) + L"Vek-uninstall-" +
                          std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i);
    if (CreateDirectoryW(folder.c_str(), nullptr))
      return folder;
  }
  return L"";
}

DWORD runAndWait(std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return kStartFailed;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = kStartFailed;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring arguments = argumentsGiven();
  const std::wstring self = ownPath();
  const std::wstring installation = folderOf(self);
  const std::wstring uninstaller = installation + L"\\Uninstall.dat";
  const std::wstring work = makeWorkFolder();
  if (work.empty())
    return fail(arguments, L"The uninstaller cannot make its folder in the temporary folder.");
  const std::wstring copy = work + L"\\Uninstall.exe";
  // The copy is taken under the run's mutex, so that an installer of Vek
  // cannot be writing Uninstall.dat meanwhile; the uninstaller takes the mutex
  // again for its own run (and ends with kBusy should an installer be first).
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kRunMutex);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (mutex)
      CloseHandle(mutex);
    RemoveDirectoryW(work.c_str());
    if (!silent(arguments))
      MessageBoxW(nullptr,
                  L"Another installer or uninstaller of Vek is running. Let it finish, then try "
                  L"again; nothing was changed.",
                  L"Vek Uninstall", MB_OK | MB_ICONSTOP);
    return static_cast<int>(kBusy);
  }
  const bool copied = CopyFileW(uninstaller.c_str(), copy.c_str(), FALSE);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  if (!copied) {
    RemoveDirectoryW(work.c_str());
    return fail(arguments, L"The uninstaller " + uninstaller +
                               L" cannot be copied; Vek was not "
                               L"uninstalled.");
  }
  // Where the uninstaller moves this program's file out of the way of the
  // removal; on another drive than the temporary folder it cannot move, and
  // then it stays (and the folder with it).
  const std::wstring parked = work + L"\\Uninstall-start.exe";

  // _?= goes last and unquoted: NSIS takes the rest of the line as the folder.
  DWORD status = runAndWait(L"\"" + copy + L"\" " + arguments + L" _?=" + installation);

  DeleteFileW(copy.c_str());
  if (GetFileAttributesW(parked.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // This program's file goes when Windows next starts (where allowed).
    MoveFileExW(parked.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExW(work.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  } else {
    RemoveDirectoryW(work.c_str());
  }
  return static_cast<int>(status);
}
