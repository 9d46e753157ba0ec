// The journal's text: every record read back as written, whatever its bytes,
// and a journal cut short or damaged never taken for a whole one.
#include "journal_format.h"

#include <gtest/gtest.h>

namespace {

// A journal with every member filled, and with the texts that are hard to carry in a line: tabs,
// line ends, backslashes, zero bytes, UTF-8 and empty strings. A new member of Journal needs a
// value here, or the tests below do not exercise it.
Journal sample() {
  Journal j;
  j.kind = "install";
  j.hive = "user";
  j.made = "C:\\Users\\J\xc3\xbcrgen\\AppData\\Local\\Programs\\Vek";
  j.keys = {"Software\\Tarquel\\Vek"};
  j.absentParents = {"Software\\Tarquel"};
  j.absentKeys = {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vek-4.6.0"};
  // The length is given so that the string does not stop at its first zero byte: eight characters,
  // the zero written out and the literal's own terminator make 10.
  j.values = {{"Software\\Tarquel\\Vek", "InstallPath", 1, std::string("C:\\A b\\c\0", 10)},
              {"Software\\Tarquel\\Vek", "odd\tname\nwith\\escapes\r", 4,
               std::string("\x01\0\0\0", 4)},
              {"Software\\Tarquel\\Vek", "", 3, ""}};
  j.path = JournalValue{"Environment", "Path", 2, "%SystemRoot%;C:\\x"};
  j.links = {{"C:\\Menu\\Vek 4.6.0.lnk", "", false}, {"C:\\Menu\\Vek terminal.lnk", "link1", true}};
  j.files = {{'A', "bin\\Vek.exe", "ab"},
             {'=', "etc\\Vekcmd_environ", "cd"},
             {'S', "etc\\Vekcmd_environ.new", "ef"}};
  j.folders = {"bin", "etc"};
  j.notes = {{"WasPath", "C:\\Old"}, {"empty", ""}};
  return j;
}

TEST(JournalFormat, ReadsBackWhatItWrote) {
  const Journal j = sample();
  EXPECT_EQ(parse_journal(format_journal(j)), j);
  Journal bare;
  bare.kind = "uninstall";
  bare.hive = "machine";
  EXPECT_EQ(parse_journal(format_journal(bare)), bare) << "no PATH value: absent, not empty";
  EXPECT_EQ(journal_note(j, "WasPath"), "C:\\Old");
  EXPECT_EQ(journal_note(j, "missing"), "");
}

TEST(JournalFormat, AJournalCutShortOrDamagedIsNone) {
  const std::string text = format_journal(sample());
  // Tries every proper prefix, from the empty text to the one that lacks only the last line end.
  // That last one still shows "end", but without its line end it must not count.
  for (std::size_t n = 0; n < text.size(); n++)
    EXPECT_FALSE(parse_journal(text.substr(0, n))) << "cut at " << n;
  const struct {
    const char *what;
    std::string from, to;
  } damaged[] = {
      {"another first line", "vek-journal 1", "vek-journal 2"},
      {"an unknown record", "folder\tbin", "flder\tbin"},
      {"an unknown escape", "C:\\\\Menu", "C:\\qMenu"},
      {"a type that is no number", "\tPath\t2\t", "\tPath\tx\t"},
      {"an unknown file state", "file\tA\t", "file\tQ\t"},
      {"a line after the end", "end\n", "end\nfolder\tx\n"},
      {"no kind", "kind\tinstall\n", ""},
  };
  // Each case changes the first match in a fresh copy of the text. The ASSERT_NE stops the test
  // when the format no longer contains the text to damage, since the case would otherwise check an
  // undamaged journal.
  for (const auto &d : damaged) {
    std::string bad = text;
    std::size_t at = bad.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.what;
    bad.replace(at, d.from.size(), d.to);
    EXPECT_FALSE(parse_journal(bad)) << d.what;
  }
}

}  // namespace
