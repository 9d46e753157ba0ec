/*
 * Compares the exact lists that search_candidates returns; no file is looked up, so the folders
 * need not exist. The two flags in each call are currentDirectoryFirst and relativeEntries,
 * followed by the path and the extensions.
 */
#include "search_order.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(SearchOrder, CurrentDirectoryOnlyWhenAskedFor) {
  EXPECT_EQ(search_candidates("make", true, true, "C:\\a;C:\\b", ".EXE;.BAT"),
            (Names{".\\make.EXE", ".\\make.BAT", "C:\\a\\make.EXE", "C:\\a\\make.BAT",
                   "C:\\b\\make.EXE", "C:\\b\\make.BAT"}));
  EXPECT_EQ(search_candidates("make", false, false, "C:\\a", ".EXE"), (Names{"C:\\a\\make.EXE"}));
}

TEST(SearchOrder, ANameWithAnExtensionIsTriedAsItIsFirst) {
  // An extension in the name does not stop the others from being appended after it.
  EXPECT_EQ(search_candidates("winpty.exe", false, false, "C:\\t", ".COM;.EXE"),
            (Names{"C:\\t\\winpty.exe", "C:\\t\\winpty.exe.COM", "C:\\t\\winpty.exe.EXE"}));
}

TEST(SearchOrder, ANameWithAFolderIsTriedThereAlone) {
  EXPECT_EQ(search_candidates(".\\tool", true, true, "C:\\a", ".EXE"), (Names{".\\tool.EXE"}));
  EXPECT_EQ(search_candidates("C:\\x\\y.exe", false, false, "C:\\a", ".EXE"),
            (Names{"C:\\x\\y.exe", "C:\\x\\y.exe.EXE"}));
}

TEST(SearchOrder, PathEntriesLoseQuotesAndEmptyOnesAreSkipped) {
  // The quoted ';' stays in its folder's name, and "C:\b\" loses its trailing separator before the
  // join.
  EXPECT_EQ(search_candidates("sh", true, true, ";\"C:\\with ; semi\";;C:\\b\\;", ".EXE"),
            (Names{".\\sh.EXE", "C:\\with ; semi\\sh.EXE", "C:\\b\\sh.EXE"}));
  EXPECT_EQ(search_candidates("sh", false, false, "", ".EXE"), Names{});
  EXPECT_EQ(search_candidates("", true, true, "C:\\a", ".EXE"), Names{});
}

// A tool looked for on PATH only must not come back into the current
// directory through a relative entry; a word the user names keeps them.
TEST(SearchOrder, RelativePathEntriesOnlyWithTheCurrentDirectory) {
  // "D:rel" has no separator after the colon, so it is dropped like "." and "bin", while the share
  // stays.
  EXPECT_EQ(search_candidates("sh", false, false, ".;bin;C:\\t;\\\\srv\\x;D:rel", ".EXE"),
            (Names{"C:\\t\\sh.EXE", "\\\\srv\\x\\sh.EXE"}));
  // The first ".\make.EXE" comes from the flag, the second from the "." entry: duplicates are
  // kept.
  EXPECT_EQ(search_candidates("make", true, true, ".;C:\\t", ".EXE"),
            (Names{".\\make.EXE", ".\\make.EXE", "C:\\t\\make.EXE"}));
  // Without the implicit current directory, an explicit "." of PATH still counts.
  EXPECT_EQ(search_candidates("make", false, true, ".;C:\\t", ".EXE"),
            (Names{".\\make.EXE", "C:\\t\\make.EXE"}));
}

TEST(SearchOrder, DefaultExtensionsWhenPathextIsEmpty) {
  // "D:\" is cut to "D:" and the join puts the separator back, giving "D:\x.COM".
  EXPECT_EQ(search_candidates("x", false, false, "D:\\", ""),
            (Names{"D:\\x.COM", "D:\\x.EXE", "D:\\x.BAT", "D:\\x.CMD"}));
}

}  // namespace
