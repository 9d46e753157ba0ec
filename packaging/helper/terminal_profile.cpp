/*
 * Puts the Windows Terminal fragment of one version into the user's or the machine's fragment
 * folder, and takes it away again. Both ways build the expected text with fragmentFor and compare
 * it with the file on disk: a file with other bytes is taken for the user's and left alone.
 * Removal must therefore be given the same scope, home and version as the write, or it will not
 * know its own file. Outcomes go back as helper status codes, and messages go out through say.
 */
#include "terminal_profile.h"

#include <windows.h>

#include <shlobj.h>

#include <optional>

#include "helper_output.h"
#include "helper_status.h"
#include "terminal_fragment.h"
#include "utf16.h"

namespace {

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
    folder = path;
  // Freed on failure too, as SHGetKnownFolderPath asks of its caller; CoTaskMemFree accepts a null
  // pointer. A failure leaves folder empty, which the callers take as "not known".
  CoTaskMemFree(path);
  return folder;
}

/// The folder of Windows Terminal below the scope's known folder, and Vek's
/// fragment folder below it; empty when the known folder is not there.
std::wstring terminalFolder(PathScope scope) {
  std::wstring base = knownFolder(scope == PathScope::User ? FOLDERID_LocalAppData
                                                           : FOLDERID_ProgramData);
  return base.empty() ? base : base + L"\\Microsoft\\Windows Terminal";
}

std::wstring fragmentFolder(PathScope scope) {
  std::wstring terminal = terminalFolder(scope);
  return terminal.empty() ? terminal : terminal + L"\\Fragments\\Vek";
}

/// The file's bytes; nullopt when it cannot be opened (it is not there).
std::optional<std::string> readFile(const std::wstring &path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // remove_terminal_profile asks GetLastError for the reason after a nullopt, so no other system
  // call may come between the failed open and the return.
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  return text;
}

bool makeFolders(const std::wstring &folder) {
  // The search starts at index 3, behind the "C:\" of a full path. For C:\A\B it finds the
  // backslash at 4 and makes C:\A, then the last line makes C:\A\B. Results on the way are
  // ignored, since most of these folders usually exist and the final call tells whether the path
  // is there.
  for (std::size_t at = folder.find(L'\\', 3); at != std::wstring::npos;
       at = folder.find(L'\\', at + 1))
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

/// Writes text into path through a file beside it that then takes its place,
/// so that Windows Terminal never reads half a fragment.
bool writeWhole(const std::wstring &path, const std::string &text) {
  const std::wstring part = path + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
            written == text.size();
  // CloseHandle stands first so that it runs even after a failed write. It must also come before
  // the move, because the file was opened without sharing and could not be renamed while the
  // handle is open.
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok)
    DeleteFileW(part.c_str());
  return ok;
}

std::string fragmentFor(PathScope scope, const std::wstring &home, const std::wstring &version) {
  return terminal_fragment(utf16_to_utf8(home), utf16_to_utf8(version),
                           scope == PathScope::Machine);
}

}  // namespace

std::wstring terminal_profile_path(PathScope scope, const std::wstring &version) {
  const std::wstring folder = fragmentFolder(scope);
  return folder.empty()
             ? folder
             : folder + L"\\" + utf8_to_utf16(terminal_fragment_file(utf16_to_utf8(version)));
}

int write_terminal_profile(PathScope scope, const std::wstring &home, const std::wstring &version) {
  const std::wstring folder = fragmentFolder(scope);
  if (folder.empty()) {
    say(L"The folder for Windows Terminal's fragments is not known here.");
    return kHelperFailed;
  }
  const std::wstring path = folder + L"\\" +
                            utf8_to_utf16(terminal_fragment_file(utf16_to_utf8(version)));
  const std::string text = fragmentFor(scope, home, version);
  // Three cases: other bytes are left and reported, the same bytes mean that an earlier run has
  // done the work and nothing is written, and no readable file leads on to the write below.
  if (std::optional<std::string> there = readFile(path); there && *there != text) {
    say(path + L" holds a profile of yours, which stays.");
    return kHelperNotDone;
  } else if (there) {
    return kHelperDone;
  }
  // The folders must exist before writeWhole can create its file in them; the || skips the write
  // when they cannot be made.
  if (!makeFolders(folder) || !writeWhole(path, text)) {
    say(path + L" cannot be written: " + system_message(GetLastError()));
    return kHelperFailed;
  }
  return kHelperDone;
}

int remove_terminal_profile(PathScope scope, const std::wstring &home,
                            const std::wstring &version) {
  const std::wstring folder = fragmentFolder(scope);
  if (folder.empty()) {
    say(L"The folder for Windows Terminal's fragments is not known here.");
    return kHelperNotDone;
  }
  const std::wstring path = folder + L"\\" +
                            utf8_to_utf16(terminal_fragment_file(utf16_to_utf8(version)));
  std::optional<std::string> there = readFile(path);
  if (!there) {
    const DWORD error = GetLastError();
    // A missing file or folder just means that there is nothing to remove. Any other error, such
    // as denied access, says nothing about whose the file is, so it is reported as a failure.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return kHelperNotDone;
    say(path + L" cannot be read, so it stays: " + system_message(error));
    return kHelperFailed;
  }
  if (*there != fragmentFor(scope, home, version)) {
    say(path + L" was changed after it was installed: it stays.");
    return kHelperNotDone;
  }
  if (!DeleteFileW(path.c_str())) {
    say(path + L" cannot be removed: " + system_message(GetLastError()));
    return kHelperFailed;
  }
  // Only folders left empty go: another version's fragment keeps them.
  RemoveDirectoryW(folder.c_str());
  // Works from the inside out, since a folder can go only after the one below it. RemoveDirectoryW
  // refuses a folder that still holds something, and that expected refusal is ignored: the result
  // stays kHelperDone because the fragment itself is gone.
  RemoveDirectoryW((terminalFolder(scope) + L"\\Fragments").c_str());
  RemoveDirectoryW(terminalFolder(scope).c_str());
  return kHelperDone;
}
