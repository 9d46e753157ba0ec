/*
 * Reads a file's volume serial number and index through a brief handle, so different spellings of
 * its path give one identity.
 */
#include "file_identity.h"

#include <windows.h>

std::optional<FileIdentity> file_identity(const char *path) {
  // Without backup semantics, a folder could not be opened.
  HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known)
    return std::nullopt;
  // Widened first, since shifting a 32-bit value by 32 is undefined.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                          info.nFileIndexLow};
}
