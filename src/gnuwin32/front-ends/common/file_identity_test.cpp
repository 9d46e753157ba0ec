// What a path names: a file, a folder or nothing, also at a length that the
// narrow file functions refuse.
#include "file_identity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text.h"
#include "trees.h"

namespace {

TEST(IsFile, FilesFoldersAndPathsBeyondTheNarrowLimit) {
  std::wstring dir = scratch_dir();
  write_file(dir + L"\\a file.txt", "x");
  EXPECT_TRUE(is_file(narrow(dir + L"\\a file.txt")));
  // A path this short gets no "\\?\" prefix, so Windows still takes the forward slash as a
  // separator.
  EXPECT_TRUE(is_file(narrow(dir + L"/a file.txt")));
  EXPECT_FALSE(is_file(narrow(dir)));
  EXPECT_FALSE(is_file(narrow(dir + L"\\missing.txt")));
  EXPECT_FALSE(is_file(""));

  // A file beyond 260 characters is found, so that a start from it can be
  // reported as too long rather than as missing.
  std::wstring deep = dir;
  // Each step adds 41 characters, so the loop ends between 300 and 340 when dir is shorter than
  // 300. That is past MAX_PATH, which sends the checks below through longForm's prefixed branch.
  while (deep.size() < 300)
    deep += L"\\" + std::wstring(40, L'd');
  make_long_dirs(deep);
  std::wstring distant = deep + L"\\g\u00fcnter.txt";
  // The test adds the prefix itself to create the file beyond the limit; CREATE_ALWAYS makes no
  // folders, so they must exist by now.
  HANDLE file = CreateFileW((L"\\\\?\\" + distant).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(is_file(narrow(distant)));
  EXPECT_TRUE(is_file(distant));
  EXPECT_FALSE(is_file(narrow(deep)));
  EXPECT_TRUE(is_folder(narrow(deep)));
  EXPECT_TRUE(path_exists(deep));
  EXPECT_FALSE(is_file(narrow(deep + L"\\missing.txt")));
  EXPECT_FALSE(path_exists(deep + L"\\missing.txt"));
  EXPECT_TRUE(file_identity(distant));
  remove_tree(L"\\\\?\\" + dir + L"\\" + std::wstring(40, L'd'));
}

TEST(IsFolder, FoldersNotFilesNorNothing) {
  std::wstring dir = scratch_dir();
  write_file(dir + L"\\f\u00fcr.txt", "x");
  EXPECT_TRUE(is_folder(narrow(dir)));
  EXPECT_TRUE(is_folder(dir + L"\\"));
  EXPECT_FALSE(is_folder(dir + L"\\f\u00fcr.txt"));
  EXPECT_FALSE(is_folder(narrow(dir + L"\\missing")));
  EXPECT_TRUE(path_exists(dir + L"\\f\u00fcr.txt"));
  EXPECT_FALSE(path_exists(L""));
}

TEST(FileIdentity, OneFileUnderEverySpellingTwoFilesApart) {
  std::wstring dir = scratch_dir();
  write_file(dir + L"\\J\u00fcrgen one.txt", "1");
  write_file(dir + L"\\two.txt", "2");
  std::optional<FileIdentity> one = file_identity(dir + L"\\J\u00fcrgen one.txt");
  // Stops the test here on std::nullopt, since two failed lookups compare equal and would let the
  // spelling checks below pass.
  ASSERT_TRUE(one);
  // The spellings differ in case, in a ".\" step and in the separator. The identity is the
  // volume's serial number and the file's index, so none of these may change it.
  for (const std::wstring &spelling :
       {dir + L"\\j\u00fcRGEN ONE.TXT", dir + L"\\.\\J\u00fcrgen one.txt",
        dir + L"/J\u00fcrgen one.txt"})
    EXPECT_EQ(file_identity(spelling), one) << narrow(spelling);
  EXPECT_EQ(file_identity(narrow(dir + L"\\J\u00fcrgen one.txt").c_str()), one);
  EXPECT_NE(file_identity(dir + L"\\two.txt"), one);
  EXPECT_NE(file_identity(dir), one);  // a folder has its own
  // Needed beside the inequality above, which std::nullopt would satisfy too.
  EXPECT_TRUE(file_identity(dir));
  EXPECT_FALSE(file_identity(dir + L"\\missing.txt"));
}

}  // namespace
