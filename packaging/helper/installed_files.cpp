#include "installed_files.h"

#include <windows.h>

#include <bcrypt.h>

#include <optional>
#include <vector>

#include "file_identity.h"
#include "helper_output.h"
#include "helper_status.h"
#include "manifest.h"
#include "utf16.h"

namespace {

/// A file handle, closed when it goes.
class File {
 public:
  // Takes over the handle, which may be invalid: callers test ok() before using it. Copying is
  // deleted because two owners would close the same handle twice.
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
  // A failure here is not reported at once: hash_ stays null, and add and hex then fail.
  Sha256() {
    if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
      BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0);
  }
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;
  ~Sha256() {
    // The hash goes before the provider that it was made from.
    if (hash_)
      BCryptDestroyHash(hash_);
    if (algorithm_)
      BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  bool add(const BYTE *data, ULONG size) {
    return hash_ && BCryptHashData(hash_, const_cast<BYTE *>(data), size, 0) == 0;
  }
  // Finishing ends the hash object, so this is called once, after the last add. Each byte becomes
  // two lower-case digits: 0xAF gives "af".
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

bool isFile(const std::wstring &path) { return is_file(path); }

bool exists(const std::wstring &path) { return path_exists(path); }

// The attributes are those of the link itself, not of what it points to, which is what makes the
// test work.
bool isReparsePoint(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// Whether the path below folder passes through a junction or a symbolic link
/// (the file itself included): what lies behind one is not the installation's.
bool passesReparsePoint(const std::wstring &folder, const std::string &relative) {
  const std::wstring rest = utf8_to_utf16(relative);
  // For lib\a\b.dll this tests lib, then lib\a, then the whole path, where cut is npos and substr
  // takes everything. The folder itself is not tested.
  for (std::size_t cut = rest.find(L'\\');; cut = rest.find(L'\\', cut + 1)) {
    if (isReparsePoint(folder + L"\\" + rest.substr(0, cut)))
      return true;
    if (cut == std::wstring::npos)
      return false;
  }
}

// An empty file gives an empty string; nullopt means that the file could not be opened.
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
    // A read that fails gives no sum at all, so a file read in part can't pass for a match.
    // Success with zero bytes is the end of the file.
    if (!ReadFile(f.get(), buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
      return std::nullopt;
    if (n == 0)
      return sha.hex();
    if (!sha.add(buf.data(), n))
      return std::nullopt;
  }
}

// nullopt stands both for a list that cannot be opened and for one that parse_manifest refuses;
// callers that must tell these apart from a missing list check exists first.
std::optional<std::vector<ManifestEntry>> readManifest(const std::wstring &path) {
  std::optional<std::string> text = readWhole(path);
  if (!text)
    return std::nullopt;
  return parse_manifest(*text);
}

/// An installation's own list (folder\Uninstall.sha256) as read: its entries,
/// or why there are none.
struct InstalledList {
  enum class State { Read, Missing, CannotRead, Unreadable } state;
  std::vector<ManifestEntry> entries;
  DWORD error = 0;  ///< with CannotRead: why it could not be opened or read
  explicit operator bool() const { return state == State::Read; }
};

/// Reads an installation's list. A list that another program holds open, or
/// that this user may not read, could not be read: that says nothing of its
/// form. One that names no file at all is unreadable: the installer's list
/// always names at least the uninstaller's own files, so an empty one was
/// emptied after it was written.
InstalledList readInstalledList(const std::wstring &path) {
  using State = InstalledList::State;
  File f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return {State::Missing, {}, error};
    return {State::CannotRead, {}, error};
  }
  std::string text;
  char buf[65536];
  for (DWORD n = 0;;) {
    if (!ReadFile(f.get(), buf, sizeof buf, &n, nullptr))
      return {State::CannotRead, {}, GetLastError()};
    if (n == 0)
      break;
    text.append(buf, n);
  }
  std::optional<std::vector<ManifestEntry>> entries = parse_manifest(text);
  if (!entries || entries->empty())
    return {State::Unreadable, {}, 0};
  return {State::Read, std::move(*entries), 0};
}

/// Says why the installation's list in folder cannot serve.
void sayListProblem(const std::wstring &folder, const InstalledList &list) {
  const std::wstring path = folder + L"\\" + kManifestName;
  if (list.state == InstalledList::State::CannotRead)
    say(L"The list of installed files " + path + L" could not be read: " +
        system_message(list.error) +
        (list.error == ERROR_SHARING_VIOLATION || list.error == ERROR_LOCK_VIOLATION
             ? L" Close the program that holds it open, then try again."
             : L""));
  else if (list.state == InstalledList::State::Unreadable)
    say(L"The list of installed files " + path +
        L" is unreadable (it was changed after it was installed), so no file in " + folder +
        L" could be told from yours. Put back " + kManifestName +
        L" as it was installed, then try again.");
  else if (list.state == InstalledList::State::Missing)
    say(L"The list of installed files (" + std::wstring(kManifestName) + L") is missing.");
}

std::optional<std::vector<ManifestEntry>> readNewManifest(const std::wstring &path) {
  auto entries = readManifest(path);
  if (!entries)
    say(L"The installer's list of files cannot be read: " + path);
  return entries;
}

/// Whether the entries list a file of that path (sums aside).
bool isListed(const std::vector<ManifestEntry> &recorded, const std::string &relative) {
  // Paths are compared without regard to case, as Windows finds files, so a list that spells a
  // name differently still matches.
  for (const ManifestEntry &e : recorded)
    if (CompareStringOrdinal(utf8_to_utf16(e.path).c_str(), -1, utf8_to_utf16(relative).c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return true;
  return false;
}

/// Whether an installed file is configuration, which the user may edit: a file
/// under etc\.
bool isConfiguration(const std::string &relative) {
  // Something must follow the four characters of etc\, so the bare folder name does not count.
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
  // Sharing nothing makes the open fail while another handle to the file is open. Only the sharing
  // and lock errors count as use; a refusal for lack of rights does not. OPEN_EXISTING leaves the
  // contents alone.
  File f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr));
  DWORD error = f.ok() ? 0 : GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

/// Deletes a file, read-only or not (as NSIS's own Delete does); a file that a
/// process has just let go of can take a moment to become deletable, so a
/// refusal is retried for up to two seconds.
bool deleteFile(const std::wstring &path) {
  // DeleteFileW refuses read-only files, so the attribute has to be cleared first.
  DWORD a = GetFileAttributesW(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  // Twenty tries with 100 ms after each make the two seconds. A file that is already gone counts
  // as deleted.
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
  // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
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
  const InstalledList list = readInstalledList(manifestPath);
  // Held open by another program: nothing can be told of whose the files are.
  if (list.state == InstalledList::State::CannotRead) {
    sayListProblem(folder, list);
    return kHelperUnreadable;
  }
  std::optional<std::vector<ManifestEntry>> recorded;
  if (list)
    recorded = list.entries;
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
  if (list.state == InstalledList::State::Unreadable) {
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

// Prints the listed files that another process holds open. Files that are missing are passed over,
// since there is nothing to block.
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

// Writes the list that later checks and removal rely on, then prints the installation's size. The
// program files, launcher and uninstaller must already be in the folder. keep_configuration has to
// come first too, or the .new files it makes are not there to be listed.
int record_installation(const std::wstring &folder, const std::wstring &newManifest) {
  auto entries = readNewManifest(newManifest);
  if (!entries)
    return kHelperFailed;
  // The new defaults beside configuration that the user had edited.
  const std::size_t listed = entries->size();
  for (std::size_t i = 0; i < listed; i++) {
    // This is a copy, not a reference: push_back may move the vector's storage while e is still in
    // use.
    const ManifestEntry e = (*entries)[i];
    // Only a .new file with the new default's sum is recorded, so a different file of that name is
    // not claimed for the installation.
    if (isConfiguration(e.path) && fileSha256(join(folder, e.path + ".new")) == e.sha256)
      entries->push_back({e.path + ".new", e.sha256});
  }
  for (const wchar_t *name : {kLauncherName, kUninstallerName}) {
    // These two have no sum in the new manifest, so it is taken from the files as they lie in the
    // folder.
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
  // The size is in units of 1024 bytes, rounded up: 2049 bytes give (2049 + 1023) / 1024 = 3.
  say(std::to_wstring((bytes + 1023) / 1024));
  return kHelperDone;
}

int remove_installation(const std::wstring &folder) {
  const std::wstring manifestPath = folder + L"\\" + kManifestName;
  const InstalledList list = readInstalledList(manifestPath);
  if (!list) {
    say(L"The list of installed files (" + std::wstring(kManifestName) +
        L") is missing or damaged: no file was removed.");
    return kHelperNoManifest;
  }
  const std::vector<ManifestEntry> &entries = list.entries;
  int kept = 0;
  int notRemoved = 0;
  for (const ManifestEntry &e : entries) {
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
  for (const std::string &sub : manifest_folders(entries))
    if (!passesReparsePoint(folder, sub))
      RemoveDirectoryW(join(folder, sub).c_str());
  if (notRemoved)
    return kHelperNotRemoved;
  return kept ? kHelperNotDone : kHelperDone;
}

int check_installed_list(const std::wstring &folder) {
  const std::wstring manifestPath = folder + L"\\" + kManifestName;
  InstalledList list = readInstalledList(manifestPath);
  // A link in its place could name any list.
  if (list && isReparsePoint(manifestPath))
    list = {InstalledList::State::Unreadable, {}, 0};
  if (list)
    return kHelperDone;
  sayListProblem(folder, list);
  return list.state == InstalledList::State::Missing ? kHelperNoManifest : kHelperUnreadable;
}
