/*
 * Collects what tests need to compare trees of files and registry keys and to try out a tree's
 * programs. One recursive walk with the Win32 find functions gives a map from relative path to
 * size; the map of contents takes its paths from that walk and reads each file. Registry trees
 * become flat maps in the same way, so two states can be compared key by key. The other helpers
 * start programs and check their status and output, decode UTF-16 text, and create a junction. The
 * Windows version set for the installer stays in the current user's registry until it is cleared
 * with an empty version.
 */
#include "package_testing.h"

#include <windows.h>

#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "package_names.h"
#include "process.h"
#include "registry.h"
#include "text.h"
#include "trees.h"

std::wstring release_dir() { return build_root() + L"\\release"; }

std::wstring package_name() { return widen(kPackageName); }

std::wstring product_name() { return widen(kProductName); }

namespace {

// The path grows in below, which is empty at the top so that keys never start with a backslash.
// Only files are recorded: an empty folder leaves no trace, and a root that cannot be listed gives
// the same empty map as an empty one.
void addFiles(const std::wstring &root, const std::wstring &below,
              std::map<std::wstring, unsigned long long> &files) {
  WIN32_FIND_DATAW found;
  std::wstring dir = below.empty() ? root : root + L"\\" + below;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE)
    return;
  do {
    std::wstring name = found.cFileName;
    // Following these two entries would make the recursion visit the same folders again.
    if (name == L"." || name == L"..")
      continue;
    std::wstring path = below.empty() ? name : below + L"\\" + name;
    // The size arrives as two 32-bit halves: high 1 and low 5 make 4294967301. The high half is
    // widened before the shift, which would otherwise push it out of 32 bits.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      addFiles(root, path, files);
    else
      files[path] = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) |
                    found.nFileSizeLow;
  } while (FindNextFileW(h, &found));
  FindClose(h);
}

}  // namespace

std::map<std::wstring, unsigned long long> tree_files(const std::wstring &root) {
  std::map<std::wstring, unsigned long long> files;
  addFiles(root, L"", files);
  return files;
}

void expect_runs_as_installed(const std::wstring &home) {
  SCOPED_TRACE(narrow(home));
  bool blank = home.find(L' ') != std::wstring::npos;
  std::string expectedHome = narrow(blank ? short_path(home) : home);
  RunResult h = run(home + L"\\bin\\x64\\Vek.exe", {"VEKHOME"});
  EXPECT_EQ(h.status, 0u) << h.err;
  EXPECT_EQ(h.rawOut, expectedHome);
  // The package name holds a blank, so the search below finds it whole only if it was not split on
  // the way.
  const std::vector<std::pair<const wchar_t *, std::vector<std::string>>> commands = {
      {L"\\bin\\Vek.exe", {"CMD", "INSTALL", "my pkg.tar.gz"}},
      {L"\\bin\\x64\\Vek.exe", {"CMD", "INSTALL", "my pkg.tar.gz"}},
      {L"\\bin\\x64\\Vekcmd.exe", {"INSTALL", "my pkg.tar.gz"}},
  };
  for (const auto &[vek, args] : commands) {
    RunResult r = run(home + vek, args);
    EXPECT_EQ(r.status, 0u) << narrow(vek) << r.err;
    EXPECT_NE(r.out.find("install_packages"), std::string::npos) << narrow(vek) << r.out;
    EXPECT_NE(r.out.find("my pkg.tar.gz"), std::string::npos) << narrow(vek) << r.out;
  }
  for (const wchar_t *script : {L"\\bin\\Vekscript.exe", L"\\bin\\x64\\Vekscript.exe"}) {
    // A status other than 0 shows that the script's own exit code is passed on, not just success.
    RunResult r = run(home + script, {"-e", "show it runs", "-e", "quit 3"});
    EXPECT_EQ(r.status, 3u) << narrow(script) << r.err;
    EXPECT_EQ(r.out, "it runs\n") << narrow(script);
  }
}

std::wstring read_utf16_file(const std::wstring &path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 2 || bytes[0] != '\xff' || bytes[1] != '\xfe')
    return L"";
  // The division drops an odd last byte: 7 bytes give 2 characters, and 4 bytes are copied.
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return text;
}

bool make_junction(const std::wstring &link, const std::wstring &target) {
  // This fails when link already exists, so the removals further down only touch a folder made
  // here.
  if (!CreateDirectoryW(link.c_str(), nullptr))
    return false;
  // A folder can only be opened with backup semantics; the other flag opens the link itself and
  // not what it leads to.
  HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    RemoveDirectoryW(link.c_str());
    return false;
  }
  // A mount point's reparse data: the NT path to the target, then a display
  // name (empty here), each ending in a zero.
  const std::wstring nt = L"\\??\\" + target;
  const USHORT ntBytes = static_cast<USHORT>(nt.size() * sizeof(wchar_t));
  // Eight bytes of header, eight for the four name fields, the name and two terminators, which the
  // vector has already zeroed. For the target C:\t the name has 8 characters or 16 bytes, so the
  // buffer has 36, the length field says 28 and the print name starts at 18.
  std::vector<BYTE> data(8 + 8 + ntBytes + 2 * sizeof(wchar_t));
  auto put16 = [&](std::size_t at, USHORT v) { std::memcpy(data.data() + at, &v, 2); };
  const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  put16(4, static_cast<USHORT>(data.size() - 8));
  put16(8, 0);                           // substitute name offset
  put16(10, ntBytes);                    // its length
  put16(12, ntBytes + sizeof(wchar_t));  // print name offset
  put16(14, 0);                          // its length
  std::memcpy(data.data() + 16, nt.data(), ntBytes);
  DWORD ignored = 0;
  const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(),
                                    static_cast<DWORD>(data.size()), nullptr, 0, &ignored,
                                    nullptr) &&
                    (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  // The handle was opened without sharing, so it has to be closed before the folder can be
  // removed.
  CloseHandle(h);
  if (!made)
    RemoveDirectoryW(link.c_str());
  return made;
}

std::map<std::wstring, std::string> tree_contents(const std::wstring &root) {
  std::map<std::wstring, std::string> files;
  for (const auto &[path, size] : tree_files(root))
    files[path] = read_file(root + L"\\" + path);
  return files;
}

void flatten_registry(const RegTree &tree, const std::wstring &below,
                      std::map<std::wstring, std::string> &into) {
  for (const auto &[name, value] : tree.values)
    into[below + L"\\" + name] = std::to_string(value.type) + ":" +
                                 std::string(value.data.begin(), value.data.end());
  for (const auto &[name, sub] : tree.subkeys)
    flatten_registry(sub, below + L"\\" + name, into);
  // Without this entry, a key with neither values nor subkeys would be missing from a comparison.
  // A value with an empty name ends in a backslash too, but its text holds at least the type and a
  // colon.
  if (tree.values.empty() && tree.subkeys.empty())
    into[below + L"\\"] = "";
}

// The setting sits below the installer's file name, so it applies to programs of that name only.
// Clearing it deletes the whole key, with anything else stored there.
void installer_reports_windows(const std::wstring &version) {
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + package_name() + L"-setup.exe";
  if (version.empty())
    reg_delete_tree(HKEY_CURRENT_USER, key);
  else
    reg_set_string(HKEY_CURRENT_USER, key, L"Version", version);
}
