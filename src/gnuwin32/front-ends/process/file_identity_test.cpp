// What a path names: a file, a folder or nothing, also at a length that the
// narrow file functions refuse.
#include "file_identity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "text.h"
#include "trees.h"

namespace {

TEST(IsFile, FilesFoldersAndPathsBeyondTheNarrowLimit) {
  std::wstring dir = scratch_dir();
  write_file(dir + L"\\a file.txt", "x");
  EXPECT_TRUE(is_file(narrow(dir + L"\\a file.txt")));
  EXPECT_TRUE(is_file(narrow(dir + L"/a file.txt")));
  EXPECT_FALSE(is_file(narrow(dir)));
  EXPECT_FALSE(is_file(narrow(dir + L"\\missing.txt")));
  EXPECT_FALSE(is_file(""));

  // A file beyond 260 characters is found, so that a start from it can be
  // reported as too long rather than as missing.
  std::wstring deep = dir;
  while (deep.size() < 300)
    deep += L"\\" + std::wstring(40, L'd');
  make_long_dirs(deep);
  std::wstring distant = deep + L"\\g\u00fcnter.txt";
  HANDLE file = CreateFileW((L"\\\\?\\" + distant).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(is_file(narrow(distant)));
  EXPECT_FALSE(is_file(narrow(deep)));
  EXPECT_FALSE(is_file(narrow(deep + L"\\missing.txt")));
  remove_tree(L"\\\\?\\" + dir + L"\\" + std::wstring(40, L'd'));
}

}  // namespace
