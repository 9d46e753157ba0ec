#include "file_identity.h"

#include <windows.h>

#include "unique_handle.h"

std::optional<FileIdentity> file_identity(const char *path) {
  UniqueHandle file(CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!is_open(file) || !GetFileInformationByHandle(file.get(), &info))
    return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                          info.nFileIndexLow};
}
