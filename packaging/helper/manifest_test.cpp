/*
 * Checks the manifest functions on text and entries in memory, touching no files. Formatting and
 * parsing are run against each other, then malformed lines are tried one at a time, and last the
 * folder list is checked for content and order.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Both sums have the 64 lowercase hex digits the parser demands, so a refusal below comes from
// what a case changes.
const std::string kHash(64, 'a');
const std::string kOther = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(Manifest, ParsesWhatItFormats) {
  std::vector<ManifestEntry> entries = {{"bin\\Vek.exe", kHash},
                                        {"etc\\Vekcmd_environ", kOther},
                                        {"M\xc3\xa9in V\xc3\xabk.txt", kHash}};
  EXPECT_EQ(parse_manifest(format_manifest(entries)), entries);
  EXPECT_EQ(parse_manifest(kHash + "  a b\r\n" + kOther + "  c\r\n"),
            (std::vector<ManifestEntry>{{"a b", kHash}, {"c", kOther}}));
  // An empty text is a valid list without entries, which differs from nullopt.
  EXPECT_EQ(parse_manifest(""), std::vector<ManifestEntry>{});
  // As an editor saves it: a byte-order mark and CR LF.
  EXPECT_EQ(parse_manifest("\xef\xbb\xbf" + format_manifest(entries)), entries);
  EXPECT_EQ(parse_manifest("\xef\xbb\xbf" + kHash + "  a b\r\n"),
            (std::vector<ManifestEntry>{{"a b", kHash}}));
}

TEST(Manifest, RefusesMalformedLinesAndPathsThatLeaveTheFolder) {
  for (const std::string &bad : {
           kHash + " one-blank",
           kHash + "  ",
           kHash.substr(1) + "  short-hash",
           std::string(64, 'A') + "  upper-case",
           kHash + "  ..\\outside",
           kHash + "  bin\\..\\..\\outside",
           kHash + "  \\rooted",
           kHash + "  C:\\drive",
           kHash + "  C:drive",
           kHash + "  bin\\\\double",
           kHash + "  bin\\",
           kHash + "  slash/path",
           kHash + "  .\\dot",
           std::string("\n"),
           "\xef\xbb\xbf\xef\xbb\xbf" + kHash + "  twice-marked",
           " " + kHash + "  indented",
       })
    EXPECT_FALSE(parse_manifest(bad + "\n").has_value()) << bad;
}

TEST(Manifest, FoldersDeepestFirst) {
  std::vector<ManifestEntry> entries = {{"README.txt", kHash},
                                        {"bin\\x64\\Vek.exe", kHash},
                                        {"bin\\Vek.exe", kHash},
                                        {"share\\a\\b\\c.txt", kHash}};
  auto folders = manifest_folders(entries);
  // The size is checked before the set comparison because a set would hide a folder listed twice:
  // bin comes from two entries.
  ASSERT_EQ(folders.size(), 5u);
  EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()),
            (std::set<std::string>{"bin", "bin\\x64", "share", "share\\a", "share\\a\\b"}));
  // Folders of equal depth, such as bin\x64 and share\a, may come in either order, so only the
  // depth is compared.
  for (std::size_t i = 1; i < folders.size(); i++)
    EXPECT_GE(std::count(folders[i - 1].begin(), folders[i - 1].end(), '\\'),
              std::count(folders[i].begin(), folders[i].end(), '\\'));
}

}  // namespace
