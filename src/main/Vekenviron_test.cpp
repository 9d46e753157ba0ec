// The environment file reader, run in a child process so that each file starts
// from an environment chosen by the test (an empty inherited value included).
#include "Vekenviron.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "text.h"
#include "trees.h"

extern "C" int vekenviron_from_c(const char *file);

namespace {

TEST(EnvironmentFile, CallableFromC) {
  EXPECT_EQ(vekenviron_from_c(nullptr), 0);
  std::wstring file = scratch_dir() + L"\\c.env";
  write_file(file, "VEK_FROM_C=yes\n");
  EXPECT_EQ(vekenviron_from_c(narrow(file).c_str()), 1);
  ASSERT_NE(std::getenv("VEK_FROM_C"), nullptr);
  EXPECT_STREQ(std::getenv("VEK_FROM_C"), "yes");
}

using Env = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

struct Outcome {
  std::string result;  ///< "0" or "1"
  std::map<std::string, std::optional<std::string>> vars;
  std::string err;
};

Outcome parse(const RunResult &r) {
  Outcome o;
  o.err = r.err;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("result ", 0) == 0) {
      o.result = line.substr(7);
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      o.vars[line.substr(0, eq)] = line.substr(eq + 1);
    } else if (auto blank = line.rfind(" unset"); blank != std::string::npos) {
      o.vars[line.substr(0, blank)] = std::nullopt;
    }
  }
  return o;
}

std::wstring probe() { return test_bin() + L"\\Vekenviron_probe.exe"; }

/// Reads file with the probe in an environment changed by env; reports names.
Outcome readFile(const std::wstring &file, const std::vector<std::string> &names,
                 const Env &env = {}) {
  std::vector<std::string> args{narrow(file)};
  args.insert(args.end(), names.begin(), names.end());
  RunOptions options;
  options.env = env;
  RunResult r = run(probe(), args, options);
  EXPECT_EQ(r.status, 0u);
  return parse(r);
}

Outcome readText(const std::wstring &file, std::string_view content,
                 const std::vector<std::string> &names, const Env &env = {}) {
  write_file(file, content);
  return readFile(file, names, env);
}

std::string warningFor(const std::wstring &file, const std::vector<std::string> &lines) {
  std::string text = "\n   File " + narrow(file) + " contains invalid line(s)";
  for (const auto &line : lines)
    text += "\n      " + line;
  return text + "\n   They were ignored\n\n";
}

struct LineCase {
  const char *line;
  std::optional<std::string> x;  ///< X afterwards; X is "old" before
  bool rejected = false;
};

// A is aa, B and N unset, E set to the empty value, UP and HOME paths.
const LineCase kLines[] = {
    {"X=${B-def}", "def"},
    {"X=${B:-def}", "def"},
    {"X=${A:-def}", "aa"},
    {"X=${E-def}", "old"},
    {"X=${E:-def}", "def"},
    {"X=${ A }", "aa"},
    {"X=${A -z}", "z"},
    {"X=${B:- z}", " z"},
    {"X=${B-${N-c}}", "c"},
    {"X=${B-x${A}}", "x${A}"},
    {"X=${B}", "old"},
    {"X=a$b${HOME}", "a$b${HOME}"},
    {"X=${A", "${A"},
    {"X=${A}}", "aa}"},
    {"X={${A}}", "{aa}"},
    {"X=${UP}/lib", "D:Usersme/lib"},
    {"X='${UP}/lib'", "D:\\Users\\me/lib"},
    {"X=D:\\x", "D:x"},
    {"X=D:\\\\x", "D:\\x"},
    {"X=D:\\\\\\x", "D:\\\\x"},
    {"X='a \\'b\\''", "a 'b'"},
    {"X=\"a \\\"b\\\"\"", "a \"b\""},
    {"X='a\\\\b'", "a\\\\b"},
    {"X=it's", "its"},
    {"X = 1 # note", "1 # note"},
    {"X=a=b", "a=b"},
    {"=v", "old"},
    {"X=", "old"},
    {"X=''", std::nullopt},  // an empty value removes X
    {"abc", "old", true},
    {"# X=1", "old"},
    {"   # X=1", "old"},
};

TEST(EnvironmentFile, SingleLines) {
  std::wstring dir = scratch_dir();
  const Env env = {{L"A", L"aa"}, {L"B", std::nullopt},      {L"N", std::nullopt},
                   {L"E", L""},   {L"UP", L"D:\\Users\\me"}, {L"HOME", L"D:/Users/me"},
                   {L"X", L"old"}};
  int row = 0;
  for (const auto &c : kLines) {
    std::wstring file = dir + L"\\line" + std::to_wstring(row++) + L".env";
    Outcome o = readText(file, std::string(c.line) + "\n", {"X"}, env);
    EXPECT_EQ(o.result, "1") << c.line;
    EXPECT_EQ(o.vars["X"], c.x) << c.line;
    EXPECT_EQ(o.err, c.rejected ? warningFor(file, {c.line}) : "") << c.line;
  }
}

TEST(EnvironmentFile, WarningListsEachRejectedLineOnce) {
  std::wstring file = scratch_dir() + L"\\Vekcmd_environ";
  Outcome o = readText(file, "P=1\nabc\n  xyz  \r\nQ=2\n", {"P", "Q"});
  EXPECT_EQ(o.err, warningFor(file, {"abc", "xyz"}));
  EXPECT_EQ(o.vars["P"], "1");
  EXPECT_EQ(o.vars["Q"], "2");
}

TEST(EnvironmentFile, CommentsAndBlankLinesOnly) {
  std::wstring file = scratch_dir() + L"\\c.env";
  Outcome o = readText(file, "# one\n\n   \n\t# two=2\r\n", {"two"});
  EXPECT_EQ(o.result, "1");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.vars["two"], std::nullopt);
}

TEST(EnvironmentFile, MissingFileOrNullNameYieldsZero) {
  Outcome missing = readFile(scratch_dir() + L"\\absent.env", {});
  EXPECT_EQ(missing.result, "0");
  EXPECT_EQ(missing.err, "");
  RunResult null = run(probe(), {"-"});
  EXPECT_EQ(parse(null).result, "0");
  EXPECT_EQ(null.err, "");
}

TEST(EnvironmentFile, LaterLinesSeeEarlierOnesAndReplaceValues) {
  std::wstring file = scratch_dir() + L"\\e.env";
  Outcome o = readText(file, "P=1\nQ=${P}2\nP=${Q}3\n", {"P", "Q"}, {{L"P", L"inherited"}});
  EXPECT_EQ(o.vars["Q"], "12");
  EXPECT_EQ(o.vars["P"], "123");
}

TEST(EnvironmentFile, LastLineWithoutLineFeed) {
  std::wstring file = scratch_dir() + L"\\e.env";
  EXPECT_EQ(readText(file, "P=1\nQ=2", {"Q"}).vars["Q"], "2");
}

// A piece is at most 99,999 characters, the line feed included.
TEST(EnvironmentFile, LineOfMaximumLengthIsProcessed) {
  std::wstring file = scratch_dir() + L"\\long.env";
  std::string line = "X=1" + std::string(99998 - 3, ' ');
  Outcome o = readText(file, line + "\nY=2\n", {"X", "Y"});
  EXPECT_EQ(o.vars["X"], "1");
  EXPECT_EQ(o.vars["Y"], "2");
  EXPECT_EQ(o.err, "");
}

TEST(EnvironmentFile, LongerLineIsRejectedAndSkippedWhole) {
  std::wstring file = scratch_dir() + L"\\long.env";
  // The rest of the line holds an assignment that must not be read as a line.
  std::string line = "X=1" + std::string(99999 - 3, ' ') + "Z=3" + std::string(150000, ' ');
  Outcome o = readText(file, line + "\nY=2\n", {"X", "Y", "Z"});
  EXPECT_EQ(o.vars["X"], std::nullopt);
  EXPECT_EQ(o.vars["Z"], std::nullopt);
  EXPECT_EQ(o.vars["Y"], "2");
  EXPECT_EQ(o.err, warningFor(file, {"X=1 (too long)"}));
}

TEST(EnvironmentFile, OverlongLastLineEndsTheFile) {
  std::wstring file = scratch_dir() + L"\\long.env";
  Outcome o = readText(file, "Y=2\nX=1" + std::string(99999 - 3, 'a'), {"X", "Y"});
  EXPECT_EQ(o.vars["X"], std::nullopt);
  EXPECT_EQ(o.vars["Y"], "2");
  EXPECT_EQ(o.err, warningFor(file, {"X=1" + std::string(42, 'a') + "[... truncated] (too long)"}));
}

TEST(EnvironmentFile, LongCommentIsSkippedOnlyForItsFirstPiece) {
  std::wstring file = scratch_dir() + L"\\comment.env";
  std::string comment = "#" + std::string(99999 - 1, 'c');
  Outcome o = readText(file, comment + "Y=2\n", {"Y"});
  EXPECT_EQ(o.vars["Y"], "2");
  EXPECT_EQ(o.err, "");
}

TEST(EnvironmentFile, WarningFillsUpButStillCloses) {
  std::wstring file = scratch_dir() + L"\\many.env";
  std::string content = std::string(3000, 'q') + "\n";  // too wide for the list: shortened
  for (int i = 0; i < 300; i++)
    content += "bad line " + std::to_string(i) + "\n";
  Outcome o = readText(file, content, {});
  std::string heading = "\n   File " + narrow(file) + " contains invalid line(s)";
  ASSERT_EQ(o.err.rfind(heading, 0), 0u);
  std::string afterHeading = o.err.substr(heading.size());
  EXPECT_EQ(afterHeading.rfind(
                "\n      " + std::string(45, 'q') + "[... truncated]\n      bad line 0\n", 0),
            0u);
  const std::string closing = "\n   They were ignored\n\n";
  ASSERT_GE(o.err.size(), closing.size());
  EXPECT_EQ(o.err.substr(o.err.size() - closing.size()), closing);
  EXPECT_LE(o.err.size() - 1, 2047u);  // the warning, then its line feed
  EXPECT_GT(o.err.size() - 1, 2047u - 30);
  EXPECT_EQ(o.err.find("bad line 299"), std::string::npos);
}

// An expansion past 99,999 characters used to leave the line's unexpanded
// text as the value, without a word.
TEST(EnvironmentFile, ExpansionBeyondItsBoundIsReportedAndKeepsTheEarlierValue) {
  std::wstring file = scratch_dir() + L"\\big.env";
  std::wstring big(30000, L'b');
  Outcome o = readText(file, "X=${BIG}${BIG}${BIG}${BIG}\nY=${BIG}y\n", {"X", "Y"},
                       {{L"BIG", big}, {L"X", L"earlier"}});
  EXPECT_EQ(o.result, "1");
  EXPECT_EQ(o.vars["X"], "earlier");
  EXPECT_EQ(o.vars["Y"], narrow(big) + "y");
  EXPECT_EQ(o.err, "Problem in setting variable 'X' in Vekenviron\n");
}

// What Windows editors write as "UTF-8 with BOM", and as "Unicode": the mark
// used to make the first line's name another name (or the shipped file's
// first comment an invalid line), and UTF-16 was listed line by line.
TEST(EnvironmentFile, ByteOrderMarks) {
  std::wstring dir = scratch_dir();
  Outcome utf8 = readText(dir + L"\\bom.env", "\xEF\xBB\xBFMAKE=gmake\r\n# note\r\nB=2\r\n",
                          {"MAKE", "B"});
  EXPECT_EQ(utf8.vars["MAKE"], "gmake");
  EXPECT_EQ(utf8.vars["B"], "2");
  EXPECT_EQ(utf8.err, "");
  Outcome comment = readText(dir + L"\\bom-comment.env", "\xEF\xBB\xBF# Vekcmd_environ\nB=2\n",
                             {"B"});
  EXPECT_EQ(comment.vars["B"], "2");
  EXPECT_EQ(comment.err, "");

  std::wstring unicode = dir + L"\\" + widen("Jürgen UTF-16.env");
  std::string text = "\xFF\xFE";
  for (char c : std::string("# Vekcmd_environ\r\nMAKE=gmake\r\nB=2\r\n")) {
    text += c;
    text += '\0';
  }
  Outcome utf16 = readText(unicode, text, {"MAKE", "B"});
  EXPECT_EQ(utf16.result, "1");
  EXPECT_EQ(utf16.vars["MAKE"], std::nullopt);
  EXPECT_EQ(utf16.vars["B"], std::nullopt);
  EXPECT_EQ(utf16.err, "\n   File " + narrow(unicode) +
                           " is in UTF-16, which is not read: save it as UTF-8\n"
                           "   It was ignored\n\n");
}

TEST(EnvironmentFile, DeeplyNestedDefaults) {
  std::wstring file = scratch_dir() + L"\\nested.env";
  std::string line = "X=";
  for (int i = 0; i < 15000; i++)
    line += "${B-";
  line += "c" + std::string(15000, '}');
  EXPECT_EQ(readText(file, line + "\n", {"X"}, {{L"B", std::nullopt}}).vars["X"], "c");
}

TEST(EnvironmentFile, NonAsciiNamesValuesAndFileName) {
  std::wstring file = scratch_dir() + L"\\" + widen("Jürgen.env");
  Outcome o = readText(file, "WHO=Jürgen ${WHERE}\nbäd\n", {"WHO"}, {{L"WHERE", widen("Köln")}});
  EXPECT_EQ(o.vars["WHO"], "Jürgen Köln");
  EXPECT_EQ(o.err, warningFor(file, {"bäd"}));
}

// A NUL byte used to hide the line feed after it: the line was reported as
// too long and the next line was thrown away as if it were its rest.
TEST(EnvironmentFile, LineWithNulByteIsRejectedAndTheNextIsRead) {
  std::wstring file = scratch_dir() + L"\\zero-byte.env";
  using namespace std::string_literals;
  Outcome o = readText(file, "BEFORE=1\nBAD=ab\0cd\r\nAFTER=2\nLAST=3\n"s,
                       {"BEFORE", "BAD", "AFTER", "LAST"});
  EXPECT_EQ(o.vars["BEFORE"], "1");
  EXPECT_EQ(o.vars["BAD"], std::nullopt);
  EXPECT_EQ(o.vars["AFTER"], "2");
  EXPECT_EQ(o.vars["LAST"], "3");
  EXPECT_EQ(o.err, warningFor(file, {"BAD=ab\\x00cd"}));
}

TEST(EnvironmentFile, RejectedLinesCannotSendEscapeSequences) {
  std::wstring file = scratch_dir() + L"\\esc.env";
  Outcome o = readText(file, "\x1b[2J\x1b]0;owned\x07\nP=1\n", {"P"});
  EXPECT_EQ(o.vars["P"], "1");
  EXPECT_EQ(o.err, warningFor(file, {"\\x1b[2J\\x1b]0;owned\\x07"}));
}

// A file that is there but cannot be opened for reading is treated as absent.
TEST(EnvironmentFile, FileThatCannotBeReadYieldsZero) {
  std::wstring file = scratch_dir() + L"\\locked.env";
  write_file(file, "P=1\n");
  HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Outcome locked = readFile(file, {"P"});
  CloseHandle(lock);
  EXPECT_EQ(locked.result, "0");
  EXPECT_EQ(locked.err, "");
  EXPECT_EQ(locked.vars["P"], std::nullopt);

  std::wstring dir = scratch_dir() + L"\\a folder.env";
  CreateDirectoryW(dir.c_str(), nullptr);
  Outcome folder = readFile(dir, {"P"});
  EXPECT_EQ(folder.result, "0");
  EXPECT_EQ(folder.err, "");
}

// The system keeps at most 32,766 characters of one value; a longer one used
// to be reported as set while the system kept one character of it. A value of
// more bytes than the narrow putenv passes on was kept wrapped.
TEST(EnvironmentFile, ValueBeyondWhatTheSystemHoldsIsRefused) {
  std::wstring file = scratch_dir() + L"\\limit.env";
  std::string fits(32766, 'v');
  std::string wide;  // 20,000 characters in 40,000 bytes
  for (int i = 0; i < 20000; i++)
    wide += "\xc3\xbc";
  // The narrow putenv passes at most 65,534 bytes on: 21,844 CJK characters
  // and two letters fill them, one letter more does not.
  std::string cjk;
  for (int i = 0; i < 21844; i++)
    cjk += "\xe6\x97\xa5";
  Outcome o = readText(file,
                       "FITS=" + fits + "\nOVER=" + fits + "v\nWIDE=" + wide + "\nCJK=" + cjk +
                           "aa\nCJKOVER=" + cjk + "aaa\nAFTER=1\n",
                       {"FITS", "OVER", "WIDE", "CJK", "CJKOVER", "AFTER"});
  EXPECT_EQ(o.result, "1");
  EXPECT_EQ(o.vars["FITS"], fits);
  EXPECT_EQ(o.vars["OVER"], std::nullopt);
  EXPECT_EQ(o.vars["WIDE"], wide);
  EXPECT_TRUE(o.vars["CJK"] == cjk + "aa");  // not printed: 65,534 bytes
  EXPECT_FALSE(o.vars["CJKOVER"].has_value());
  EXPECT_EQ(o.vars["AFTER"], "1");
  EXPECT_EQ(o.err,
            "Problem in setting variable 'OVER' in Vekenviron\n"
            "Problem in setting variable 'CJKOVER' in Vekenviron\n");
}

// An environment of a few megabytes: every variable is set whole.
TEST(EnvironmentFile, LargeEnvironmentBlock) {
  std::wstring file = scratch_dir() + L"\\block.env";
  std::string content;
  std::vector<std::string> names;
  for (int i = 0; i < 100; i++) {
    names.push_back("BIG" + std::to_string(i));
    content += names.back() + "=" + std::string(30000, char('a' + i % 26)) + "\n";
  }
  Outcome o = readText(file, content, names);
  EXPECT_EQ(o.err, "");
  for (int i = 0; i < 100; i++)
    EXPECT_EQ(o.vars[names[i]], std::string(30000, char('a' + i % 26))) << names[i];
}

// A Ctrl-Z used to end the file (the runtime's text mode): the rest of its
// line and every line after it were lost without a word.
TEST(EnvironmentFile, CtrlZIsAnOrdinaryByteUnlessItEndsTheFile) {
  std::wstring file = scratch_dir() + L"\\ctrlz.env";
  // clang-format off
  Outcome o = readText(file, "BEFORE=1\r\nBAD=a\x1a" "b\r\nAFTER=2\r\n\x1a",
                       {"BEFORE", "BAD", "AFTER"});
  EXPECT_EQ(o.vars["BEFORE"], "1");
  EXPECT_EQ(o.vars["BAD"], "a\x1a" "b");
  // clang-format on
  EXPECT_EQ(o.vars["AFTER"], "2");
  EXPECT_EQ(o.err, "");
}

}  // namespace
