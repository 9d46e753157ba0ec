/*
 * Checks adding and removing PATH entries on strings alone; the machine's own PATH is not read or
 * changed. Tables of values fix the exact result of each operation, then a round trip adds an
 * entry and removes it again over values with awkward separators. The last test covers the two
 * optional predicates, which choose the place of insertion and recognise other spellings of the
 * folder.
 */
#include "path_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The folder added and removed throughout; its version lies between the others used below, so that
// order by version would show.
const std::wstring kBin = L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin";

/// A PATH of more than 4,000 characters: long, odd and empty entries, an
/// unexpanded variable, a trailing blank inside an entry.
std::wstring longPath() {
  // The value ends without a semicolon, so an appended entry needs one before it. The semicolon
  // inside the quoted folder is still a separator to the code, which must put both halves back
  // unchanged.
  std::wstring value = L"%SystemRoot%\\system32;;C:\\Tools\\odd;name ;";
  for (int i = 0; value.size() < 4200; i++)
    value += L"C:\\Some rather long folder name number " + std::to_wstring(i) + L"\\bin;";
  value += L"\"C:\\Quoted;Folder\"";
  return value;
}

TEST(PathEntries, SameEntry) {
  const struct {
    const wchar_t *entry;
    bool same;
  } cases[] = {
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin", true},
      {L"c:\\program files\\VEK\\vek-4.6.0\\BIN", true},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin\\", true},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin\\\\", true},
      {L"\"C:\\Program Files\\Vek\\Vek-4.6.0\\bin\"", true},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin\\x64", false},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0", false},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bi", false},
      {L"C:\\Program Files\\Vek\\Vek-4.6.0\\bin ", false},
      {L"", false},
  };
  // A wide string cannot be written to the narrow message stream, so the entry's length tells
  // which case failed.
  for (const auto &c : cases)
    EXPECT_EQ(same_path_entry(c.entry, kBin), c.same) << std::wstring(c.entry).size();
  EXPECT_FALSE(same_path_entry(L"C:\\Vëk\\bin", L"C:\\VËk\\bin")) << "only ASCII folds";
  // Both roots keep their backslash and differ only in the drive letter's case.
  EXPECT_TRUE(same_path_entry(L"C:\\", L"c:\\"));
}

TEST(PathEntries, AddsOnceAtTheEndKeepingItsSeparators) {
  const std::wstring big = longPath();
  // A value that ends with a semicolon must still end with one afterwards. In the last case the
  // folder stands in quotes amid a long value and must still be found, giving nullopt.
  const struct {
    std::wstring value;
    std::optional<std::wstring> added;
  } cases[] = {
      {L"", kBin},
      {L"C:\\A", L"C:\\A;" + kBin},
      {L"C:\\A;", L"C:\\A;" + kBin + L";"},
      {L";", L";" + kBin + L";"},
      {L"C:\\A;;C:\\B;;", L"C:\\A;;C:\\B;;" + kBin + L";"},
      {L"C:\\A;;C:\\B", L"C:\\A;;C:\\B;" + kBin},
      {big, big + L";" + kBin},
      {L"C:\\A;" + kBin + L";C:\\B", std::nullopt},
      {L"c:\\PROGRAM FILES\\vek\\vek-4.6.0\\bin\\", std::nullopt},
      {big + L";\"" + kBin + L"\";" + big, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value.size());
    EXPECT_EQ(with_path_entry(c.value, kBin), c.added);
  }
}

TEST(PathEntries, RemovesTheLastMatchAndOneSeparator) {
  const std::wstring big = longPath();
  // From A;;X;;B only X and the semicolon after it go, so three semicolons stay between A and B.
  // Where the folder occurs twice, the last one goes, which is where appending would have put it.
  const struct {
    std::wstring value;
    std::optional<std::wstring> removed;
  } cases[] = {
      {kBin, L""},
      {L"C:\\A;" + kBin, L"C:\\A"},
      {kBin + L";C:\\A", L"C:\\A"},
      {L"C:\\A;" + kBin + L";C:\\B", L"C:\\A;C:\\B"},
      {L"C:\\A;" + kBin + L";", L"C:\\A;"},
      {L"C:\\A;;" + kBin + L";;C:\\B", L"C:\\A;;;C:\\B"},
      // The user's own entry of the folder, earlier in the value, stays.
      {L"c:\\program files\\vek\\vek-4.6.0\\bin;C:\\A;" + kBin,
       L"c:\\program files\\vek\\vek-4.6.0\\bin;C:\\A"},
      {big + L";" + kBin, big},
      {big + L";" + kBin + L";" + big, big + L";" + big},
      {L"C:\\A;C:\\B", std::nullopt},
      {L"", std::nullopt},
      {big, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value.size());
    EXPECT_EQ(without_path_entry(c.value, kBin), c.removed);
  }
}

// Character for character, whatever its separators: trailing, doubled, alone.
TEST(PathEntries, AddingThenRemovingGivesTheValueBack) {
  const std::wstring other = L"C:\\Program Files\\Vek\\Vek-4.5.0\\bin";
  auto isVek = [](std::wstring_view e) { return e.find(L"\\Vek-") != std::wstring_view::npos; };
  // The values holding the 4.5.0 folder make the predicate insert in the middle or at the very
  // start; the others have no such entry and fall back to appending, with or without the
  // predicate.
  for (const std::wstring &value :
       {std::wstring(), std::wstring(L"C:\\A"), std::wstring(L";;C:\\A"),
        std::wstring(L"C:\\A;C:\\B;"), std::wstring(L"C:\\A;;C:\\B;;"), std::wstring(L";"),
        std::wstring(L";;"), longPath(), L"C:\\A;" + other + L";C:\\B;", other,
        longPath() + L";" + other}) {
    for (bool beforeVek : {false, true}) {
      auto added = with_path_entry(value, kBin, {}, beforeVek ? EntryTest(isVek) : EntryTest());
      // Must be an ASSERT: the next line dereferences the optional.
      ASSERT_TRUE(added);
      EXPECT_EQ(without_path_entry(*added, kBin), value) << value.size();
    }
  }
}

// The installation just made comes first among Vek's entries; the others keep
// their place.
TEST(PathEntries, ComesFirstAmongVeksEntries) {
  const std::wstring older = L"C:\\Vek\\Vek-4.5.0\\bin";
  const std::wstring newer = L"C:\\Vek\\Vek-4.7.0\\bin";
  auto isVek = [](std::wstring_view e) { return e.find(L"\\Vek-") != std::wstring_view::npos; };
  EXPECT_EQ(with_path_entry(L"C:\\A;" + older + L";C:\\B", kBin, {}, isVek),
            L"C:\\A;" + kBin + L";" + older + L";C:\\B");
  // The new entry goes ahead of both, though 4.7.0 is the higher version: position depends on the
  // first entry accepted, not on version order.
  EXPECT_EQ(with_path_entry(older + L";" + newer, kBin, {}, isVek),
            kBin + L";" + older + L";" + newer);
  EXPECT_EQ(with_path_entry(L"C:\\A;;C:\\B", kBin, {}, isVek), L"C:\\A;;C:\\B;" + kBin);
  // Another spelling of the folder is the folder: not added twice.
  auto spelt = [&](std::wstring_view e) { return e == L"%ProgramFiles%\\Vek\\Vek-4.6.0\\bin"; };
  // The default comparison would not match this spelling, because variables are not expanded; only
  // the predicate recognises it, and it takes precedence over the entry argument when adding and
  // when removing.
  EXPECT_EQ(with_path_entry(L"C:\\A;%ProgramFiles%\\Vek\\Vek-4.6.0\\bin", kBin, spelt, isVek),
            std::nullopt);
  EXPECT_EQ(without_path_entry(L"%ProgramFiles%\\Vek\\Vek-4.6.0\\bin;C:\\A", kBin, spelt),
            L"C:\\A");
}

}  // namespace
