/*
 * Checks the two text functions on tables of names, with no folder needed on disk. The first test
 * compares cleaned spellings; the second checks only whether a problem is reported, not which
 * message it gives.
 */
#include "folder_names.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderNames, OnePlainSpelling) {
  const std::pair<const wchar_t *, const wchar_t *> cases[] = {
      {L"C:\\Tools\\Vek", L"C:\\Tools\\Vek"},
      {L"C:\\Tools\\\\Vek\\", L"C:\\Tools\\Vek"},
      {L"\\\\?\\C:\\Tools\\Vek", L"C:\\Tools\\Vek"},
      {L"\\\\?\\UNC\\server\\share\\Vek", L"\\\\server\\share\\Vek"},
      {L"\\\\server\\share\\\\Vek\\\\", L"\\\\server\\share\\Vek"},
      {L"C:\\", L"C:\\"},
  };
  for (const auto &[given, plain] : cases)
    EXPECT_EQ(plain_folder_name(given), plain);
}

TEST(FolderNames, RefusesWhatNoFolderCanBe) {
  // The bare server fails with and without its trailing backslash, because cleaning removes that
  // backslash before the share is looked for.
  for (const wchar_t *bad : {
           L"",
           L"Vek",                            // relative
           L"Tools\\Vek",                     // relative
           L"\\Tools\\Vek",                   // no drive
           L"C:Vek",                          // that drive's current folder
           L"C:/Tools/Vek",                   // forward slashes
           L"C:\\Tools\\Vek /CurrentUser",    // an option swallowed by /D=
           L"C:\\Tools\\Vek /allusers",       // in any case
           L"C:\\Tools\\Vek /NoPath /S",      //
           L"C:\\Tools\\Vek /S",              //
           L"C:\\Tools\\Vek /LOG=C:\\x.log",  //
           L"C:\\Tools\\V<e>k",               // characters no name holds
           L"C:\\Tools\\Vek?",                //
           L"C:\\Tools\\a:b",                 //
           L"\\\\server",                     // no share
           L"\\\\server\\",                   //
       })
    EXPECT_TRUE(folder_name_problem(bad).has_value()) << testing::PrintToString(std::wstring(bad));
  for (const wchar_t *good :
       {L"C:\\Tools\\Vek", L"c:\\My Tools\\Vek 4.6.0", L"\\\\server\\share\\Vek",
        L"\\\\?\\C:\\Tools\\Vek", L"C:\\Tools\\M\u00e9in V\u00ebk"})
    EXPECT_FALSE(folder_name_problem(good).has_value())
        << testing::PrintToString(std::wstring(good));
}

}  // namespace
