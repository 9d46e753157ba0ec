#include "file_identity.h"

#include <windows.h>

#include "unique_handle.h"
#include "utf16.h"

namespace {

/// The path in the form the wide file functions take at any length: a path
/// over the narrow functions' limit is made absolute and given the "\\?\"
/// prefix, so that a program there is found (and then reported as too long to
/// start) rather than taken for missing.
std::wstring longForm(std::wstring wide) {
  if (wide.size() < MAX_PATH)
    return wide;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  if (full.starts_with(L"\\\\"))
    return full.starts_with(L"\\\\?\\") ? full : L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

DWORD attributesOf(const std::wstring &path) { return GetFileAttributesW(longForm(path).c_str()); }

bool isFileAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolderAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool is_file(const std::wstring &path) { return isFileAttributes(attributesOf(path)); }
bool is_file(const std::string &path) { return is_file(utf8_to_utf16(path)); }

bool is_folder(const std::wstring &path) { return isFolderAttributes(attributesOf(path)); }
bool is_folder(const std::string &path) { return is_folder(utf8_to_utf16(path)); }

bool path_exists(const std::wstring &path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::optional<FileIdentity> file_identity(const std::wstring &path) {
  // Backup semantics: a folder opens too.
  UniqueHandle file(CreateFileW(longForm(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!is_open(file) || !GetFileInformationByHandle(file.get(), &info) ||
      (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0))
    return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                          info.nFileIndexLow};
}

std::optional<FileIdentity> file_identity(const char *path) {
  return file_identity(utf8_to_utf16(path));
}
