#include "installed_files.h"

#include <windows.h>

#include <bcrypt.h>

#include <optional>
#include <vector>

#include "helper_output.h"
#include "helper_status.h"
#include "manifest.h"
#include "utf16.h"

namespace {

/// A file handle, closed when it goes.
class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  ~File() {
    if (ok())
      CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

/// A hash object of the system's SHA-256 provider, closed when it goes.
class Sha256 {
 public:
  Sha256() {
    if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
      BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0);
  }
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;
  ~Sha256() {
    if (hash_)
      BCryptDestroyHash(hash_);
    if (algorithm_)
      BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  bool add(const BYTE *data, ULONG size) {
    return hash_ && BCryptHashData(hash_, const_cast<BYTE *>(data), size, 0) == 0;
  }
  std::optional<std::string> hex() {
    BYTE digest[32];
    if (!hash_ || BCryptFinishHash(hash_, digest, sizeof digest, 0) != 0)
      return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : digest) {
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    return text;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

std::wstring join(const std::wstring &folder, const std::string &relative) {
  return folder + L"\\" + utf8_to_utf16(relative);
}

bool isFile(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring &path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isReparsePoint(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// Whether the path below folder passes through a junction or a symbolic link
/// (the file itself included): what lies behind one is not the installation's.
bool passesReparsePoint(const std::wstring &folder, const std::string &relative) {
  const std::wstring rest = utf8_to_utf16(relative);
  for (std::size_t cut = rest.find(L'\\');; cut = rest.find(L'\\', cut + 1)) {
    if (isReparsePoint(folder + L"\\" + rest.substr(0, cut)))
      return true;
    if (cut == std::wstring::npos)
      return false;
  }
}

std::optional<std::string> readWhole(const std::wstring &path) {
  File f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok())
    return std::nullopt;
  std::string text;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n > 0)
    text.append(buf, n);
  return text;
}

/// The file's SHA-256 in hex; nullopt when it cannot be read.
std::optional<std::string> fileSha256(const std::wstring &path) {
  File f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f.ok())
    return std::nullopt;
  Sha256 sha;
  std::vector<BYTE> buf(1 << 16);
  DWORD n = 0;
  for (;;) {
    if (!ReadFile(f.get(), buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
      return std::nullopt;
    if (n == 0)
      return sha.hex();
    if (!sha.add(buf.data(), n))
      return std::nullopt;
  }
}

std::optional<std::vector<ManifestEntry>> readManifest(const std::wstring &path) {
  std::optional<std::string> text = readWhole(path);
  if (!text)
    return std::nullopt;
  return parse_manifest(*text);
}

std::optional<std::vector<ManifestEntry>> readNewManifest(const std::wstring &path) {
  auto entries = readManifest(path);
  if (!entries)
    say(L"The installer's list of files cannot be read: " + path);
  return entries;
}

/// Whether the entries list a file of that path (sums aside).
bool isListed(const std::vector<ManifestEntry> &recorded, const std::string &relative) {
  for (const ManifestEntry &e : recorded)
    if (CompareStringOrdinal(utf8_to_utf16(e.path).c_str(), -1, utf8_to_utf16(relative).c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return true;
  return false;
}

/// Whether an installed file is configuration, which the user may edit: a file
/// under etc\.
bool isConfiguration(const std::string &relative) {
  return relative.size() > 4 && CompareStringOrdinal(utf8_to_utf16(relative.substr(0, 4)).c_str(),
                                                     -1, L"etc\\", -1, TRUE) == CSTR_EQUAL;
}

/// Whether the file at path is, unchanged, the one the entries list for it.
bool isRecorded(const std::vector<ManifestEntry> &recorded, const std::string &relative,
                const std::wstring &path) {
  for (const ManifestEntry &e : recorded)
    if (CompareStringOrdinal(utf8_to_utf16(e.path).c_str(), -1, utf8_to_utf16(relative).c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return fileSha256(path) == e.sha256;
  return false;
}

bool inUse(const std::wstring &path) {
  File f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr));
  DWORD error = f.ok() ? 0 : GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

/// Deletes a file, read-only or not (as NSIS's own Delete does); a file that a
/// process has just let go of can take a moment to become deletable, so a
/// refusal is retried for up to two seconds.
bool deleteFile(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  for (int i = 0; i < 20; i++) {
    if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
      return true;
    Sleep(100);
  }
  return !exists(path);
}

/// Writes the list under a temporary name, through to the disk, then renames
/// it into place: at every moment the list is whole, the old one or the new.
bool writeWhole(const std::wstring &path, const std::string &text) {
  std::wstring temporary = path + L".new";
  {
    File f(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    DWORD n = 0;
    if (!f.ok() || !WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr) ||
        n != text.size() || !FlushFileBuffers(f.get())) {
      say(L"The list of installed files cannot be written: " + system_message(GetLastError()));
      DeleteFileW(temporary.c_str());
      return false;
    }
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    say(L"The list of installed files cannot be written: " + system_message(GetLastError()));
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

unsigned long long fileSize(const std::wstring &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

std::optional<std::string> file_sha256(const std::wstring &path) { return fileSha256(path); }

std::optional<std::vector<ManifestEntry>> read_file_list(const std::wstring &path) {
  return readManifest(path);
}

int find_foreign_files(const std::wstring &folder, const std::wstring &newManifest) {
  auto entries = readNewManifest(newManifest);
  if (!entries)
    return kHelperFailed;
  const std::wstring manifestPath = folder + L"\\" + kManifestName;
  auto recorded = readManifest(manifestPath);
  std::vector<std::string> names;
  for (const ManifestEntry &e : *entries)
    names.push_back(e.path);
  names.push_back(utf16_to_utf8(kLauncherName));
  names.push_back(utf16_to_utf8(kUninstallerName));
  int found = 0;
  for (const std::string &name : names) {
    std::wstring path = join(folder, name);
    if (!exists(path))
      continue;
    if (recorded && isFile(path) && isRecorded(*recorded, name, path))
      continue;
    // The installation's configuration, edited: kept, the new default beside it.
    if (recorded && isFile(path) && isConfiguration(name) && isListed(*recorded, name))
      continue;
    say(utf8_to_utf16(name));
    found++;
  }
  if (exists(manifestPath) && !recorded) {
    say(kManifestName);
    found++;
  }
  // A file of the user's where the installation needs a folder.
  for (const std::string &sub : manifest_folders(*entries)) {
    std::wstring path = join(folder, sub);
    if (exists(path) && isFile(path)) {
      say(utf8_to_utf16(sub));
      found++;
    }
  }
  return found ? kHelperNotDone : kHelperDone;
}

int find_files_in_use(const std::wstring &folder, const std::wstring &manifest) {
  auto entries = readManifest(manifest);
  if (!entries) {
    say(L"The list of files cannot be read: " + manifest);
    return kHelperFailed;
  }
  int found = 0;
  for (const ManifestEntry &e : *entries) {
    std::wstring path = join(folder, e.path);
    // The uninstaller's own start, which may still be running it.
    if (utf8_to_utf16(e.path) == kLauncherName || !isFile(path) || !inUse(path))
      continue;
    say(utf8_to_utf16(e.path));
    found++;
  }
  return found ? kHelperNotDone : kHelperDone;
}

int record_installation(const std::wstring &folder, const std::wstring &newManifest) {
  auto entries = readNewManifest(newManifest);
  if (!entries)
    return kHelperFailed;
  // The new defaults beside configuration that the user had edited.
  const std::size_t listed = entries->size();
  for (std::size_t i = 0; i < listed; i++) {
    const ManifestEntry e = (*entries)[i];
    if (isConfiguration(e.path) && fileSha256(join(folder, e.path + ".new")) == e.sha256)
      entries->push_back({e.path + ".new", e.sha256});
  }
  for (const wchar_t *name : {kLauncherName, kUninstallerName}) {
    std::optional<std::string> sum = fileSha256(folder + L"\\" + name);
    if (!sum) {
      say(L"The uninstaller cannot be read: " + folder + L"\\" + name);
      return kHelperFailed;
    }
    entries->push_back({utf16_to_utf8(name), *sum});
  }
  const std::string text = format_manifest(*entries);
  if (!writeWhole(folder + L"\\" + kManifestName, text))
    return kHelperFailed;
  unsigned long long bytes = text.size();
  for (const ManifestEntry &e : *entries)
    bytes += fileSize(join(folder, e.path));
  say(std::to_wstring((bytes + 1023) / 1024));
  return kHelperDone;
}

int remove_installation(const std::wstring &folder) {
  const std::wstring manifestPath = folder + L"\\" + kManifestName;
  auto entries = readManifest(manifestPath);
  if (!entries) {
    say(L"The list of installed files (" + std::wstring(kManifestName) +
        L") is missing or damaged: no file was removed.");
    return kHelperNoManifest;
  }
  int kept = 0;
  int notRemoved = 0;
  for (const ManifestEntry &e : *entries) {
    std::wstring path = join(folder, e.path);
    // The uninstaller's own files stay until its entry has gone: until then
    // the entry must work.
    const std::wstring name = utf8_to_utf16(e.path);
    if (!exists(path) || name == kLauncherName || name == kUninstallerName)
      continue;
    if (passesReparsePoint(folder, e.path)) {
      say(L"Kept " + utf8_to_utf16(e.path) +
          L": it lies behind a junction or link, outside the installation.");
      kept++;
    } else if (!isFile(path) || fileSha256(path) != e.sha256) {
      say(L"Kept " + utf8_to_utf16(e.path) + L": it was changed after it was installed.");
      kept++;
    } else if (!deleteFile(path)) {
      say(L"Could not remove " + utf8_to_utf16(e.path) + L": " + system_message(GetLastError()));
      notRemoved++;
    }
  }
  // The list stays until the entry has gone (the uninstaller removes it
  // then): a run cut short is done again from it.
  for (const std::string &sub : manifest_folders(*entries))
    if (!passesReparsePoint(folder, sub))
      RemoveDirectoryW(join(folder, sub).c_str());
  if (notRemoved)
    return kHelperNotRemoved;
  return kept ? kHelperNotDone : kHelperDone;
}

int check_installed_list(const std::wstring &folder) {
  const std::wstring manifestPath = folder + L"\\" + kManifestName;
  if (!exists(manifestPath)) {
    say(L"The list of installed files (" + std::wstring(kManifestName) + L") is missing.");
    return kHelperNoManifest;
  }
  if (isReparsePoint(manifestPath) || !readManifest(manifestPath)) {
    say(L"The list of installed files (" + manifestPath + L") is unreadable.");
    return kHelperUnreadable;
  }
  return kHelperDone;
}
