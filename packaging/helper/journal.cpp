#include "journal.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "helper_output.h"
#include "helper_status.h"
#include "installed_files.h"
#include "journal_format.h"
#include "manifest.h"
#include "unique_key.h"
#include "utf16.h"

namespace {

constexpr wchar_t kMachineEnvironment[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t kUserEnvironment[] = L"Environment";
constexpr wchar_t kPathName[] = L"Path";

/// A file handle, closed when it goes.
struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
  }
};
using UniqueFile = std::unique_ptr<void, HandleCloser>;

HKEY hiveOf(const std::string &hive) {
  return hive == "machine" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

const wchar_t *environmentOf(const std::string &hive) {
  return hive == "machine" ? kMachineEnvironment : kUserEnvironment;
}

std::wstring join(const std::wstring &folder, const std::string &relative) {
  return folder + L"\\" + utf8_to_utf16(relative);
}

bool exists(const std::wstring &path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFile(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void makeWritable(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
}

bool removeFile(const std::wstring &path) {
  makeWritable(path);
  return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

/// Where the file at index of the journal's list is set aside: flat, so
/// that no set-aside path is longer than the installation's own.
std::wstring asideCopy(const std::wstring &folder, std::size_t index) {
  return folder + L"\\" + kAsideFolderName + L"\\f" + std::to_wstring(index);
}

/// Renames from over to, the rename itself on disk before it returns.
bool renameOver(const std::wstring &from, const std::wstring &to) {
  makeWritable(to);
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

/// Writes bytes to path through to the disk: under a temporary name, flushed,
/// then renamed into place, so that path is at every moment whole, old or new.
bool writeThrough(const std::wstring &path, std::string_view bytes) {
  const std::wstring temporary = path + kPlacingSuffix;
  {
    UniqueFile f(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (f.get() == INVALID_HANDLE_VALUE)
      return false;
    DWORD n = 0;
    if (!WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
        n != bytes.size() || !FlushFileBuffers(f.get())) {
      f.reset();
      DeleteFileW(temporary.c_str());
      return false;
    }
  }
  if (!renameOver(temporary, path)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> readBytes(const std::wstring &path) {
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (f.get() == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::string bytes;
  char buf[65536];
  DWORD n = 0;
  for (;;) {
    if (!ReadFile(f.get(), buf, sizeof buf, &n, nullptr))
      return std::nullopt;
    if (n == 0)
      return bytes;
    bytes.append(buf, n);
  }
}

bool copyThrough(const std::wstring &from, const std::wstring &to) {
  auto bytes = readBytes(from);
  return bytes && writeThrough(to, *bytes);
}

/// Makes path and every folder above it that is missing.
void makeFolders(const std::wstring &path) {
  for (std::size_t cut = path.find(L'\\', 3); cut != std::wstring::npos;
       cut = path.find(L'\\', cut + 1))
    CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

/// Removes path and what is below it; never follows a junction or link (the
/// link itself goes).
void removeTree(const std::wstring &path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES)
    return;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
          removeTree(path + L"\\" + name);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  if (a & FILE_ATTRIBUTE_DIRECTORY)
    RemoveDirectoryW(path.c_str());
  else
    removeFile(path);
}

/// Removes folder, then each folder above it up to and including made, each
/// only while it is empty.
void removeMadeFolders(const std::wstring &folder, const std::wstring &made) {
  if (made.empty())
    return;
  for (std::wstring f = folder; f.size() >= made.size(); f = f.substr(0, f.rfind(L'\\'))) {
    if (!RemoveDirectoryW(f.c_str()) && exists(f))
      return;
    if (CompareStringOrdinal(f.c_str(), -1, made.c_str(), -1, TRUE) == CSTR_EQUAL ||
        f.rfind(L'\\') == std::wstring::npos)
      return;
  }
}

/// What the topmost folder that an installation makes is called until its
/// journal is in it: made whole under this name beside where it goes, then
/// renamed into place, so that a run cut short before its journal leaves no
/// folder in the installation's place (the next run would take it for one
/// that was there before, and keep it for ever).
std::wstring pendingName(const std::wstring &made) { return made + kPlacingSuffix; }

/// Whether name is a journal's, or one's being written.
bool isJournalName(const std::wstring &name) {
  for (const wchar_t *journal : {kInstallJournalName, kUninstallJournalName})
    if (name == journal || name == std::wstring(journal) + kPlacingSuffix)
      return true;
  return false;
}

/// Whether path holds nothing but folders, a journal and what one set aside
/// (what a run leaves under a pending name).
bool holdsOnlyJournal(const std::wstring &path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) ||
      (a & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return true;
  bool only = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (folder && name == kAsideFolderName)
      continue;
    if (folder ? !holdsOnlyJournal(path + L"\\" + name) : !isJournalName(name))
      only = false;
  } while (only && FindNextFileW(search, &found));
  FindClose(search);
  return only;
}

/// Removes what a run cut short left under a pending name above folder (of
/// the folders that are not there, each one's); true when there was any.
bool removePendingFolders(const std::wstring &folder) {
  bool found = false;
  for (std::wstring f = folder; f.rfind(L'\\') != std::wstring::npos && !exists(f);
       f = f.substr(0, f.rfind(L'\\'))) {
    const std::wstring pending = pendingName(f);
    if (isFolder(pending) && holdsOnlyJournal(pending)) {
      removeTree(pending);
      found = true;
    }
  }
  return found;
}

/// Whether made is folder or a folder above it (as the installer spells them).
bool isAtOrAbove(const std::wstring &made, const std::wstring &folder) {
  return !made.empty() && folder.size() >= made.size() &&
         (folder.size() == made.size() || folder[made.size()] == L'\\') &&
         CompareStringOrdinal(folder.substr(0, made.size()).c_str(), -1, made.c_str(), -1, TRUE) ==
             CSTR_EQUAL;
}

/// Moves made (the topmost folder a run made, holding folder) out of its
/// place with the journal in it, in one rename, then removes it: true when it
/// held nothing but a journal and what one set aside, and so went. A run cut
/// short after the rename leaves it under its pending name, which every run
/// removes (removePendingFolders); one cut short before finds the journal.
bool removeMadeWithJournal(const std::wstring &folder, const std::wstring &made) {
  if (!isAtOrAbove(made, folder) || !holdsOnlyJournal(made) || exists(pendingName(made)))
    return false;
  if (!MoveFileExW(made.c_str(), pendingName(made).c_str(), 0)) {
    say(L"The folder " + made + L" could not leave its place at once (" +
        system_message(GetLastError()) + L"); its contents go one by one.");
    return false;
  }
  removeTree(pendingName(made));
  return true;
}

bool isConfiguration(const std::string &relative) {
  return relative.size() > 4 && CompareStringOrdinal(utf8_to_utf16(relative.substr(0, 4)).c_str(),
                                                     -1, L"etc\\", -1, TRUE) == CSTR_EQUAL;
}

const ManifestEntry *findEntry(const std::vector<ManifestEntry> &entries,
                               const std::string &relative) {
  for (const ManifestEntry &e : entries)
    if (CompareStringOrdinal(utf8_to_utf16(e.path).c_str(), -1, utf8_to_utf16(relative).c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return &e;
  return nullptr;
}

/// Whether the configuration file at relative is one the user edited: the
/// installation recorded there lists it, with other bytes.
bool isEditedConfiguration(const std::wstring &folder, const std::string &relative) {
  if (!isConfiguration(relative))
    return false;
  auto recorded = read_file_list(folder + L"\\" + kManifestName);
  const ManifestEntry *entry = recorded ? findEntry(*recorded, relative) : nullptr;
  return entry && isFile(join(folder, relative)) &&
         file_sha256(join(folder, relative)) != entry->sha256;
}

// --- What is there before: the registry -------------------------------------

void snapshotKey(HKEY hive, const std::wstring &path, Journal &journal) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
    return;
  UniqueKey key(opened);
  journal.keys.push_back(utf16_to_utf8(path));
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data;
  for (DWORD i = 0;; i++) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD type = 0, size = 0;
    LSTATUS rc = RegEnumValueW(key.get(), i, name.data(), &nameSize, nullptr, &type, nullptr,
                               &size);
    if (rc != ERROR_SUCCESS)
      break;
    data.resize(size);
    nameSize = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key.get(), i, name.data(), &nameSize, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
      break;
    journal.values.push_back({utf16_to_utf8(path), utf16_to_utf8({name.data(), nameSize}), type,
                              std::string(reinterpret_cast<const char *>(data.data()), size)});
  }
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; i++) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key.get(), i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    subkeys.emplace_back(name.data(), nameSize);
  }
  for (const std::wstring &sub : subkeys)
    snapshotKey(hive, path + L"\\" + sub, journal);
}

bool keyExists(HKEY hive, const std::wstring &path) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(opened);
  return true;
}

std::optional<JournalValue> readPathValue(const std::string &hive) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(hiveOf(hive), environmentOf(hive), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &opened) != ERROR_SUCCESS)
    return std::nullopt;
  UniqueKey key(opened);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), kPathName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (RegQueryValueExW(key.get(), kPathName, nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  return JournalValue{utf16_to_utf8(environmentOf(hive)), "Path", type, data};
}

// --- What is there before: files and shortcuts -------------------------------

/// The files that an installation writes: the new manifest's, the new
/// defaults it may put beside configuration, and the uninstaller's three.
std::optional<std::vector<ManifestEntry>> filesWritten(const std::wstring &newManifest) {
  auto entries = read_file_list(newManifest);
  if (!entries) {
    say(L"The installer's list of files cannot be read: " + newManifest);
    return std::nullopt;
  }
  const std::size_t listed = entries->size();
  for (std::size_t i = 0; i < listed; i++)
    if (isConfiguration((*entries)[i].path))
      entries->push_back({(*entries)[i].path + ".new", ""});
  for (const wchar_t *name : {kLauncherName, kUninstallerName, kManifestName})
    entries->push_back({utf16_to_utf8(name), ""});
  return entries;
}

/// Notes what of written is in folder now, setting aside in stage (folder,
/// or where it is made before it takes its name) the files that differ.
bool noteFiles(const std::wstring &folder, const std::wstring &stage,
               const std::vector<ManifestEntry> &written, Journal &journal) {
  for (const ManifestEntry &e : written) {
    const std::wstring path = join(folder, e.path);
    JournalFile file{'A', e.path, ""};
    if (exists(path)) {
      auto sum = file_sha256(path);
      if (!sum) {
        say(L"Could not read " + path + L": " + system_message(GetLastError()));
        return false;
      }
      file.sha256 = *sum;
      file.state = *sum == e.sha256 ? '=' : 'S';
      if (file.state == 'S' && !copyThrough(path, asideCopy(stage, journal.files.size()))) {
        say(L"Could not set aside " + path + L": " + system_message(GetLastError()));
        return false;
      }
    }
    journal.files.push_back(file);
  }
  for (const std::string &sub : manifest_folders(written))
    if (isFolder(join(folder, sub)))
      journal.folders.push_back(sub);
  return true;
}

bool noteLinks(const std::wstring &folder, const std::vector<std::wstring> &links,
               Journal &journal) {
  for (std::size_t i = 0; i < links.size(); i++) {
    const std::wstring &lnk = links[i];
    JournalLink link{utf16_to_utf8(lnk), "", isFolder(lnk.substr(0, lnk.rfind(L'\\')))};
    if (isFile(lnk)) {
      link.aside = "link" + std::to_string(i) + ".lnk";
      if (!copyThrough(lnk, join(folder + L"\\" + kAsideFolderName, link.aside))) {
        say(L"Could not set aside " + lnk + L": " + system_message(GetLastError()));
        return false;
      }
    }
    journal.links.push_back(link);
  }
  return true;
}

bool putJournal(const std::wstring &folder, const wchar_t *name, const Journal &journal) {
  if (writeThrough(folder + L"\\" + name, format_journal(journal)))
    return true;
  say(L"The journal " + folder + L"\\" + name + L" cannot be written: " +
      system_message(GetLastError()));
  return false;
}

std::optional<Journal> readJournal(const std::wstring &path) {
  auto text = readBytes(path);
  return text ? parse_journal(*text) : std::nullopt;
}

// --- Taking back -------------------------------------------------------------

bool takeBackFiles(const std::wstring &folder, const Journal &journal) {
  bool ok = true;
  std::vector<ManifestEntry> written;
  for (std::size_t i = 0; i < journal.files.size(); i++) {
    const JournalFile &f = journal.files[i];
    const std::wstring path = join(folder, f.path);
    removeFile(path + kPlacingSuffix);
    written.push_back({f.path, ""});
    bool done = true;
    if (f.state == 'A')
      done = !exists(path) || removeFile(path);
    else if (f.state == 'S' && file_sha256(path) != f.sha256)
      done = copyThrough(asideCopy(folder, i), path);
    if (!done) {
      say(L"Could not put back " + path + L": " + system_message(GetLastError()));
      ok = false;
    }
  }
  // The folders it made for them, deepest first, once empty again.
  for (const std::string &sub : manifest_folders(written))
    if (std::find(journal.folders.begin(), journal.folders.end(), sub) == journal.folders.end())
      RemoveDirectoryW(join(folder, sub).c_str());
  return ok;
}

bool writeValue(HKEY key, const JournalValue &v) {
  return RegSetValueExW(key, utf8_to_utf16(v.name).c_str(), 0, v.type,
                        reinterpret_cast<const BYTE *>(v.data.data()),
                        static_cast<DWORD>(v.data.size())) == ERROR_SUCCESS;
}

/// Whether path is below one of the keys (so restored with it).
bool isBelowAny(const std::string &path, const std::vector<std::string> &keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string &k) {
    return path.size() > k.size() && path.compare(0, k.size(), k) == 0 && path[k.size()] == '\\';
  });
}

bool takeBackRegistry(const Journal &journal) {
  const HKEY hive = hiveOf(journal.hive);
  bool ok = true;
  for (const std::string &k : journal.absentKeys) {
    LSTATUS rc = RegDeleteTreeW(hive, utf8_to_utf16(k).c_str());
    if (rc == ERROR_SUCCESS)
      rc = RegDeleteKeyExW(hive, utf8_to_utf16(k).c_str(), KEY_WOW64_64KEY, 0);
    ok = ok && (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND);
  }
  // Each key that was there, as it was: emptied, then its keys and values.
  for (const std::string &k : journal.keys)
    if (!isBelowAny(k, journal.keys))
      RegDeleteTreeW(hive, utf8_to_utf16(k).c_str());
  for (const std::string &k : journal.keys) {
    HKEY made = nullptr;
    if (RegCreateKeyExW(hive, utf8_to_utf16(k).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &made,
                        nullptr) != ERROR_SUCCESS) {
      ok = false;
      continue;
    }
    UniqueKey key(made);
    for (const JournalValue &v : journal.values)
      if (v.key == k)
        ok = writeValue(key.get(), v) && ok;
  }
  // A parent that the run made goes once nothing is left below it.
  for (const std::string &k : journal.absentParents)
    RegDeleteKeyExW(hive, utf8_to_utf16(k).c_str(), KEY_WOW64_64KEY, 0);
  if (!ok)
    say(L"The registry could not be put back as it was.");
  return ok;
}

bool takeBackPath(const Journal &journal) {
  if (readPathValue(journal.hive) == journal.path)
    return true;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(hiveOf(journal.hive), environmentOf(journal.hive), 0,
                    KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) {
    say(L"PATH could not be put back as it was.");
    return false;
  }
  UniqueKey key(opened);
  LSTATUS rc = journal.path
                   ? (writeValue(key.get(), *journal.path) ? ERROR_SUCCESS : ERROR_WRITE_FAULT)
                   : RegDeleteValueW(key.get(), kPathName);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    say(L"PATH could not be put back as it was: " + system_message(rc));
    return false;
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 1000, &ignored);
  return true;
}

bool takeBackLinks(const std::wstring &folder, const Journal &journal) {
  bool ok = true;
  for (const JournalLink &l : journal.links) {
    const std::wstring lnk = utf8_to_utf16(l.path);
    if (l.aside.empty()) {
      ok = removeFile(lnk) && ok;
    } else {
      const std::wstring copy = join(folder + L"\\" + kAsideFolderName, l.aside);
      if (file_sha256(lnk) != file_sha256(copy))
        ok = copyThrough(copy, lnk) && ok;
    }
    if (!l.folderExisted)
      RemoveDirectoryW(lnk.substr(0, lnk.rfind(L'\\')).c_str());
  }
  if (!ok)
    say(L"The shortcuts could not be put back as they were.");
  return ok;
}

int takeBackInstallation(const std::wstring &folder, const std::wstring &journalPath) {
  auto journal = readJournal(journalPath);
  if (!journal) {
    say(L"The journal " + journalPath +
        L" of an installation that was cut short cannot be read, so it could not be taken back.");
    return kHelperFailed;
  }
  // Each step can be done again: a run cut short while taking back is taken
  // back by the next, from the same journal, until the journal goes.
  bool ok = takeBackFiles(folder, *journal);
  ok = takeBackRegistry(*journal) && ok;
  ok = takeBackPath(*journal) && ok;
  ok = takeBackLinks(folder, *journal) && ok;
  if (!ok) {
    say(L"An installation of Vek into " + folder +
        L" was cut short, and what it did could not all be taken back; its journal stays for the "
        L"next run.");
    return kHelperFailed;
  }
  // Folders that it made, and that hold nothing else now, leave their place
  // with the journal in them (one rename), then go.
  const std::wstring made = utf8_to_utf16(journal->made);
  if (!removeMadeWithJournal(folder, made)) {
    if (!DeleteFileW(journalPath.c_str()))
      return kHelperFailed;
    removeTree(folder + L"\\" + kAsideFolderName);
    removeMadeFolders(folder, made);
  }
  say(L"An installation of Vek into " + folder +
      L" that was cut short was taken back: all is as it was before it.");
  return kHelperDone;
}

/// The last steps of an uninstall that had removed everything but the
/// uninstaller's own files.
int finishUninstall(const std::wstring &folder, const std::wstring &journalPath) {
  auto journal = readJournal(journalPath);
  if (!exists(folder + L"\\" + kManifestName)) {
    for (const wchar_t *name : {kUninstallerName, kLauncherName})
      removeFile(folder + L"\\" + name);
    const std::wstring made = journal ? utf8_to_utf16(journal->made) : L"";
    if (!removeMadeWithJournal(folder, made)) {
      if (!DeleteFileW(journalPath.c_str()))
        return kHelperFailed;
      removeMadeFolders(folder, made);
    }
    say(L"An uninstall of Vek from " + folder + L" that was cut short was finished.");
    return kHelperDone;
  }
  say(L"An uninstall of Vek from " + folder +
      L" was cut short; this installation takes the place of what it left.");
  return kHelperDone;
}

/// Makes stage (folder itself, or where it is made under a pending name),
/// sets aside in it what an installation into folder will change, and puts
/// the journal there.
bool putJournalIn(const std::wstring &folder, const std::wstring &stage,
                  const std::vector<ManifestEntry> &written, const std::vector<std::wstring> &links,
                  Journal &journal) {
  makeFolders(stage);
  const std::wstring aside = stage + L"\\" + kAsideFolderName;
  removeTree(aside);  // left by a run whose journal had gone
  if (!isFolder(stage)) {
    say(L"The folder " + folder + L" cannot be made: " + system_message(GetLastError()));
    return false;
  }
  return CreateDirectoryW(aside.c_str(), nullptr) && noteFiles(folder, stage, written, journal) &&
         noteLinks(stage, links, journal) && putJournal(stage, kInstallJournalName, journal);
}

/// Renames the folder pending to made, trying again for a moment: a folder
/// just written into is not always free to be renamed at once.
bool renameIntoPlace(const std::wstring &pending, const std::wstring &made) {
  for (int attempt = 0; attempt < 5; attempt++) {
    if (MoveFileExW(pending.c_str(), made.c_str(), 0))
      return true;
    Sleep(20);
  }
  return false;
}

}  // namespace

int begin_install_journal(const std::wstring &folder, const std::wstring &hive,
                          const std::wstring &newManifest, const std::wstring &made,
                          const std::vector<std::wstring> &keys,
                          const std::vector<std::wstring> &parents,
                          const std::vector<std::wstring> &links) {
  if (exists(folder + L"\\" + kInstallJournalName)) {
    say(L"An unfinished installation's journal is in " + folder + L".");
    return kHelperFailed;
  }
  auto written = filesWritten(newManifest);
  if (!written)
    return kHelperFailed;
  Journal journal;
  journal.kind = "install";
  journal.hive = utf16_to_utf8(hive);
  journal.made = utf16_to_utf8(made);
  const HKEY root = hiveOf(journal.hive);
  for (const std::wstring &k : parents)
    if (!keyExists(root, k))
      journal.absentParents.push_back(utf16_to_utf8(k));
  for (const std::wstring &k : keys) {
    if (!keyExists(root, k))
      journal.absentKeys.push_back(utf16_to_utf8(k));
    else
      snapshotKey(root, k, journal);
  }
  journal.path = readPathValue(journal.hive);
  // Folders that this run makes are made under a pending name, the journal
  // in them, then put in place by one rename (not when a folder of that name
  // that is someone else's is in the way).
  if (isAtOrAbove(made, folder) && !exists(made) &&
      (!exists(pendingName(made)) || holdsOnlyJournal(pendingName(made)))) {
    const std::wstring pending = pendingName(made);
    removeTree(pending);
    Journal staged = journal;
    if (putJournalIn(folder, pending + folder.substr(made.size()), *written, links, staged)) {
      if (renameIntoPlace(pending, made))
        return kHelperDone;
      // Where the rename does not go through, the folders are made in place.
      say(L"The folder " + made + L" could not take its place at once (" +
          system_message(GetLastError()) + L"); it is made where it goes.");
    }
    removeTree(pending);
  }
  if (putJournalIn(folder, folder, *written, links, journal))
    return kHelperDone;
  removeTree(folder + L"\\" + kAsideFolderName);
  removeMadeFolders(folder, made);
  return kHelperFailed;
}

int place_installed_files(const std::wstring &folder, const std::wstring &newManifest) {
  auto entries = read_file_list(newManifest);
  if (!entries) {
    say(L"The installer's list of files cannot be read: " + newManifest);
    return kHelperFailed;
  }
  // The uninstaller first: from then on, it can remove every file placed.
  for (const wchar_t *name : {kUninstallerName, kLauncherName})
    entries->insert(entries->begin(), {utf16_to_utf8(name), ""});
  int failed = 0;
  for (const ManifestEntry &e : *entries) {
    const std::wstring path = join(folder, e.path);
    const std::wstring placing = path + kPlacingSuffix;
    if (!isFile(placing)) {
      if (!isFile(path) || (!e.sha256.empty() && file_sha256(path) != e.sha256 &&
                            !isEditedConfiguration(folder, e.path))) {
        say(L"Was not written: " + path);
        failed++;
      }
      continue;  // placed by a run before
    }
    const bool keepUsers = isEditedConfiguration(folder, e.path);
    if (!renameOver(placing, keepUsers ? path + L".new" : path)) {
      say(L"Could not put " + path + L" in place: " + system_message(GetLastError()));
      failed++;
    } else if (keepUsers) {
      say(L"Kept your " + utf8_to_utf16(e.path) + L"; the new default is " + utf8_to_utf16(e.path) +
          L".new.");
    }
  }
  return failed ? kHelperFailed : kHelperDone;
}

int end_install_journal(const std::wstring &folder) {
  // The journal first: without it nothing is taken back, and what it set
  // aside is of no more use; the other way round a take-back would miss them.
  if (!DeleteFileW((folder + L"\\" + kInstallJournalName).c_str()) &&
      GetLastError() != ERROR_FILE_NOT_FOUND) {
    say(L"The journal in " + folder + L" cannot be removed: " + system_message(GetLastError()));
    return kHelperFailed;
  }
  removeTree(folder + L"\\" + kAsideFolderName);
  DeleteFileW((folder + L"\\" + kUninstallJournalName).c_str());
  return kHelperDone;
}

int recover_journal(const std::wstring &folder, bool withUninstall) {
  const std::wstring install = folder + L"\\" + kInstallJournalName;
  const std::wstring uninstall = folder + L"\\" + kUninstallJournalName;
  int status = kHelperNotDone;
  if (removePendingFolders(folder)) {
    say(L"An installation of Vek into " + folder +
        L" that was cut short before it changed anything was taken back.");
    status = kHelperDone;
  }
  if (exists(install)) {
    status = takeBackInstallation(folder, install);
    if (status == kHelperFailed)
      return status;
  } else {
    // A journal never put in place: nothing had been changed but the copies.
    DeleteFileW((install + kPlacingSuffix).c_str());
    removeTree(folder + L"\\" + kAsideFolderName);
  }
  if (withUninstall && exists(uninstall))
    status = finishUninstall(folder, uninstall);
  return status;
}

int begin_uninstall_journal(const std::wstring &folder, const std::wstring &hive,
                            const std::wstring &made, const std::vector<std::wstring> &notes) {
  if (exists(folder + L"\\" + kUninstallJournalName))
    return kHelperNotDone;
  Journal journal;
  journal.kind = "uninstall";
  journal.hive = utf16_to_utf8(hive);
  journal.made = utf16_to_utf8(made);
  for (const std::wstring &note : notes) {
    const std::size_t equals = note.find(L'=');
    if (equals == std::wstring::npos)
      return kHelperUsage;
    journal.notes.emplace_back(utf16_to_utf8(note.substr(0, equals)),
                               utf16_to_utf8(note.substr(equals + 1)));
  }
  return putJournal(folder, kUninstallJournalName, journal) ? kHelperDone : kHelperFailed;
}

int say_uninstall_note(const std::wstring &folder, const std::wstring &name) {
  auto journal = readJournal(folder + L"\\" + kUninstallJournalName);
  if (!journal)
    return kHelperNotDone;
  say(utf8_to_utf16(journal_note(*journal, utf16_to_utf8(name))));
  return kHelperDone;
}

int clear_uninstall_journal(const std::wstring &folder, const std::wstring &made) {
  if (removeMadeWithJournal(folder, made))
    return kHelperDone;
  if (!DeleteFileW((folder + L"\\" + kUninstallJournalName).c_str()) &&
      GetLastError() != ERROR_FILE_NOT_FOUND) {
    say(L"The journal in " + folder + L" cannot be removed: " + system_message(GetLastError()));
    return kHelperFailed;
  }
  return kHelperNotDone;
}
