/*
 * Gives tests their paths and file operations. Locations are worked out from the running
 * executable's own path by cutting off trailing components, and scratch folders take the running
 * test's name under the same root. Copying and writing create missing parent folders first and
 * report failure through gtest assertions, while creating and removing folders ignore errors.
 */
#include "trees.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "text.h"
#include "unique_handle.h"

namespace {

std::wstring parentOf(const std::wstring &path) {
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring ownPath() {
  std::wstring buf(32768, L'\0');
  // The call returns the length without the zero, which trims the buffer to the path.
  buf.resize(GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size())));
  return buf;
}

}  // namespace

std::wstring test_bin() { return parentOf(ownPath()); }
// With the test at D:\\b\\bin\\t.exe, test_bin is D:\\b\\bin and this is D:\\b.
std::wstring build_root() { return parentOf(test_bin()); }
std::wstring recorder_exe() { return test_bin() + L"\\recorder.exe"; }

std::wstring tree_home(Home home) {
  switch (home) {
    case Home::Plain:
      return build_root() + L"\\trees\\Vek";
    case Home::Blank:
      return build_root() + L"\\trees\\Vek Home";
    case Home::NonAscii:
      return build_root() + L"\\trees\\" + widen("Vëk-Jürgen");
  }
  return {};
}

std::wstring scratch_dir(std::wstring_view suffix) {
  // gtest gives null here when no test is running, so call this only from within one.
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name = widen(std::string(info->test_suite_name()) + "." + info->name());
  // Parameterized tests have slashes in their names, which would split the path:
  // "Modes/Quote.Runs/0" becomes "Modes_Quote.Runs_0".
  for (auto &c : name)
    if (c == L'/')
      c = L'_';
  std::wstring dir = build_root() + L"\\scratch\\" + name + std::wstring(suffix);
  remove_tree(dir);
  make_dirs(dir);
  return dir;
}

void make_dirs(const std::wstring &path) {
  if (path.empty() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    return;
  // CreateDirectoryW makes one level only, so parents come first; the recursion stops at the first
  // folder that exists.
  make_dirs(parentOf(path));
  CreateDirectoryW(path.c_str(), nullptr);
}

void make_long_dirs(const std::wstring &path) {
  // Starting at 3 skips the drive's "C:\\". For C:\\a\\b the loop makes C:\\a and the last call
  // C:\\a\\b. The prefix lifts the MAX_PATH limit but also turns off path normalization, so path
  // must be absolute and use backslashes.
  for (std::size_t end = path.find(L'\\', 3); end != std::wstring::npos;
       end = path.find(L'\\', end + 1))
    CreateDirectoryW((L"\\\\?\\" + path.substr(0, end)).c_str(), nullptr);
  CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
}

void remove_tree(const std::wstring &path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // DeleteFileW refuses a read-only file, so the attribute is cleared first.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name != L"." && name != L"..")
        remove_tree(path + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Works only on an empty folder, hence after the children are gone and the search handle is
  // closed.
  RemoveDirectoryW(path.c_str());
}

void copy_file(const std::wstring &from, const std::wstring &dest) {
  make_dirs(parentOf(dest));
  // A fatal gtest assertion returns from this function only, which must therefore return void; the
  // caller goes on.
  ASSERT_TRUE(CopyFileW(from.c_str(), dest.c_str(), FALSE))
      << "copying " << narrow(from) << " to " << narrow(dest) << ": " << GetLastError();
}

void copy_tree(const std::wstring &from, const std::wstring &dest) {
  make_dirs(dest);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no tree at " << narrow(from);
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      copy_tree(from + L"\\" + name, dest + L"\\" + name);
    else
      copy_file(from + L"\\" + name, dest + L"\\" + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

void write_file(const std::wstring &path, std::string_view content) {
  make_dirs(parentOf(path));
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(is_open(file)) << "cannot write " << narrow(path);
  DWORD written = 0;
  WriteFile(file.get(), content.data(), DWORD(content.size()), &written, nullptr);
}

std::string read_file(const std::wstring &path) {
  // Sharing for writing lets a file be read while another process still has it open to write. A
  // file that does not open reads as empty.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!is_open(file))
    return {};
  std::string content;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(file.get(), buf, sizeof buf, &n, nullptr) && n > 0)
    content.append(buf, n);
  return content;
}

// True for folders too.
bool file_exists(const std::wstring &path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring short_path(const std::wstring &path) {
  DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0)
    return path;
  std::wstring shortForm(size, L'\0');
  // The first call counted the terminating zero, the second does not, so this drops it.
  shortForm.resize(GetShortPathNameW(path.c_str(), shortForm.data(), size));
  return shortForm;
}
