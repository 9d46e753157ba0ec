// The environment file reader's steps and whole files, run against an
// environment in memory (also built natively, under the sanitizers).
#include "Vekenviron_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory_environ.h"

namespace {

using namespace std::string_literals;
using vekenviron::LineKind;

const std::string kFile = "D:/Vek/etc/Vekcmd_environ";

std::string warningFor(const std::vector<std::string> &lines, const std::string &file = kFile) {
  std::string text = "\n   File " + file + " contains invalid line(s)";
  for (const auto &line : lines)
    text += "\n      " + line;
  return text + "\n   They were ignored\n";
}

MemoryEnviron readText(const std::string &content, std::map<std::string, std::string> vars = {},
                       std::size_t chunk = 65536) {
  MemoryEnviron env(content, std::move(vars), chunk);
  vekenviron::read_environ(kFile, env);
  return env;
}

TEST(EnvironReader, ClassifiesTrimmedPieces) {
  struct {
    std::string piece;
    bool complete;
    LineKind kind;
  } cases[] = {
      {"", true, LineKind::Skip},
      {"# X=1", true, LineKind::Skip},
      {"#" + std::string(10, 'c'), false, LineKind::Skip},
      {"X=1", true, LineKind::Assignment},
      {"X=1", false, LineKind::Rejected},
      {"abc", true, LineKind::Rejected},
      {"=v", true, LineKind::Assignment},
      {"BAD=ab\0cd"s, true, LineKind::Rejected},
      {"#\0"s, true, LineKind::Skip},
  };
  for (const auto &c : cases)
    EXPECT_EQ(vekenviron::classify_line(c.piece, c.complete), c.kind) << c.piece;
}

TEST(EnvironReader, UnquoteNeverGrowsTheValue) {
  struct {
    std::string value, result;
  } cases[] = {
      {"D:\\x", "D:x"},         {"D:\\\\x", "D:\\x"},
      {"D:\\\\\\x", "D:\\\\x"}, {"'a \\'b\\''", "a 'b'"},
      {"'a\\\\b'", "a\\\\b"},   {"it's", "its"},
      {"a\\\nb", "ab"},         {"\\", ""},
      {"\"'\"", "'"},           {"'", ""},
      {"\\'x'", "'x"},
  };
  for (const auto &c : cases) {
    std::string out(c.value.size(), '\0');
    char *end = vekenviron::unquote(c.value, out.data());
    EXPECT_EQ(std::string(out.data(), end), c.result) << c.value;
  }
}

TEST(EnvironReader, ExpandsThroughTheLookup) {
  MemoryEnviron env("", {{"A", "aa"}, {"E", ""}, {"UP", "D:\\Users\\me"}});
  struct {
    std::string value, expanded;
  } cases[] = {
      {"${B-def}", "def"},
      {"${E-def}", ""},
      {"${E:-def}", "def"},
      {"${ A }", "aa"},
      {"${A -z}", "z"},
      {"${B-${N-c}}", "c"},
      {"${B-x${A}}", "x${A}"},
      {"a$b${A}", "a$b${A}"},
      {"${A", "${A"},
      {"{${A}}", "{aa}"},
      {"${UP}/lib", "D:\\Users\\me/lib"},
      {"${}", ""},
  };
  vekenviron::ExpansionSpace space;
  for (const auto &c : cases)
    EXPECT_EQ(vekenviron::findterm(c.value, env, space).value_or("(too long)"), c.expanded)
        << c.value;
}

// An expansion past the bound used to set the line's unexpanded text in place
// of the earlier value, without a word.
TEST(EnvironReader, ExpansionPastItsBoundIsReportedAndKeepsTheEarlierValue) {
  const std::string big(30000, 'b');
  const std::string three = "${BIG}${BIG}${BIG}";                        // 90,000 characters
  std::string content = "A=" + three + std::string(9999, 'x') + "\n" +   // 99,999: set
                        "B=" + three + std::string(10000, 'x') + "\n" +  // one more
                        "C=${BIG}${BIG}${BIG}${BIG}\n" +                 // 120,000 characters
                        "D=${C}d\n";
  MemoryEnviron env = readText(content, {{"BIG", big}, {"B", "earlier b"}, {"C", "earlier c"}});
  EXPECT_EQ(env.get("A"), big + big + big + std::string(9999, 'x'));
  EXPECT_EQ(env.get("B"), "earlier b");
  EXPECT_EQ(env.get("C"), "earlier c");
  EXPECT_EQ(env.get("D"), "earlier cd");
  EXPECT_EQ(env.warnings, (std::vector<std::string>{
                              "Problem in setting variable 'B' in Vekenviron",
                              "Problem in setting variable 'C' in Vekenviron",
                          }));
  vekenviron::ExpansionSpace space;
  EXPECT_EQ(vekenviron::findterm("${BIG}${BIG}${BIG}${BIG}", env, space), std::nullopt);
}

TEST(EnvironReader, ByteOrderMarks) {
  // clang-format off
  const std::string utf16le = "\xFF\xFEM\0=\0x\0\n\0"s;
  const std::string utf16be = "\xFE\xFF\0M\0=\0x\0\n"s;
  struct {
    std::string content;
    std::map<std::string, std::string> expected;
    std::vector<std::string> warnings;
  } cases[] = {
      // What "UTF-8 with BOM" writes: the first line's name used to start with it.
      {"\xEF\xBB\xBFMAKE=gmake\nB=2\n", {{"MAKE", "gmake"}, {"B", "2"}}, {}},
      {"\xEF\xBB\xBF# the shipped file's first comment\nB=2\n", {{"B", "2"}}, {}},
      {"\xEF\xBB\xBF", {}, {}},
      {"\xEF\xBB\xBF\xEF\xBB\xBFX=1\n", {{"\xEF\xBB\xBFX", "1"}}, {}},  // only one is a mark
      {"A=1\n\xEF\xBB\xBF" "B=2\n", {{"A", "1"}, {"\xEF\xBB\xBF" "B", "2"}}, {}},  // only at the start
      {"\xEF\xBB=1\n", {{"\xEF\xBB", "1"}}, {}},  // not a whole mark
      // UTF-16: said once, not line by line, and nothing is set.
      {utf16le, {{"M", "(unset)"}}, {vekenviron::utf16_warning(kFile)}},
      {utf16be, {{"M", "(unset)"}}, {vekenviron::utf16_warning(kFile)}},
      {"\xFF\xFE", {}, {vekenviron::utf16_warning(kFile)}},
  };
  // clang-format on
  for (const auto &c : cases)
    for (std::size_t chunk : {1u, 2u, 65536u}) {
      MemoryEnviron env = readText(c.content, {}, chunk);
      for (const auto &[name, value] : c.expected)
        EXPECT_EQ(env.get(name), value) << c.content << " read by " << chunk;
      if (!c.warnings.empty()) {
        EXPECT_TRUE(env.assignments.empty()) << c.content << " read by " << chunk;
      }
      EXPECT_EQ(env.warnings, c.warnings) << c.content << " read by " << chunk;
    }
  EXPECT_EQ(vekenviron::utf16_warning("C:/Vek/etc/Vekcmd_environ"),
            "\n   File C:/Vek/etc/Vekcmd_environ is in UTF-16, which is not read: save it as "
            "UTF-8\n   It was ignored\n");
}

// A NUL byte used to hide the line feed after it: the line was taken for the
// start of an overlong one and the next line was thrown away with it.
TEST(EnvironReader, LineWithNulByteIsRejectedAndTheNextIsRead) {
  MemoryEnviron env = readText("BEFORE=1\nBAD=ab\0cd\nAFTER=2\nLAST=3\n"s);
  EXPECT_EQ(env.get("BEFORE"), "1");
  EXPECT_EQ(env.get("BAD"), "(unset)");
  EXPECT_EQ(env.get("AFTER"), "2");
  EXPECT_EQ(env.get("LAST"), "3");
  ASSERT_EQ(env.warnings.size(), 1u);
  EXPECT_EQ(env.warnings[0], warningFor({"BAD=ab\\x00cd"}));
}

TEST(EnvironReader, ControlCharactersAreShownEscaped) {
  MemoryEnviron env = readText("\x1b]0;title\x07\nP=1\nq\tr\x7f\rs\n");
  EXPECT_EQ(env.get("P"), "1");
  ASSERT_EQ(env.warnings.size(), 1u);
  EXPECT_EQ(env.warnings[0], warningFor({"\\x1b]0;title\\x07", "q\tr\\x7f\\x0ds"}));
}

TEST(EnvironReader, ShortenedLineKeepsItsEscapesWhole) {
  // 43 characters and an escape would make 47: the escape is left out whole.
  std::string line = std::string(43, 'a') + "\x1b" + std::string(3000, 'b');
  MemoryEnviron env = readText(line + "\n");
  ASSERT_EQ(env.warnings.size(), 1u);
  EXPECT_EQ(env.warnings[0], warningFor({std::string(43, 'a') + "[... truncated]"}));
  line = std::string(41, 'a') + "\x1b" + std::string(3000, 'b');
  env = readText(line + "\n");
  EXPECT_EQ(env.warnings[0], warningFor({std::string(41, 'a') + "\\x1b[... truncated]"}));
}

TEST(EnvironReader, PiecesDoNotDependOnHowTheFileIsRead) {
  std::string longLine = "X=1" + std::string(vekenviron::kMaxPiece - 3, ' ') + "Z=3\n";
  std::string content = "A=1\n" + longLine + "B=${A}2\nbad\nC=3";
  for (std::size_t chunk : {1u, 2u, 7u, 4096u, 65536u}) {
    MemoryEnviron env = readText(content, {}, chunk);
    EXPECT_EQ(env.get("A"), "1") << chunk;
    EXPECT_EQ(env.get("B"), "12") << chunk;
    EXPECT_EQ(env.get("C"), "3") << chunk;
    EXPECT_EQ(env.get("X"), "(unset)") << chunk;
    EXPECT_EQ(env.get("Z"), "(unset)") << chunk;
    ASSERT_EQ(env.warnings.size(), 1u) << chunk;
    EXPECT_EQ(env.warnings[0], warningFor({"X=1 (too long)", "bad"})) << chunk;
  }
}

TEST(EnvironReader, PieceBoundsAtTheEndOfTheFile) {
  // 99,999 characters without a line feed fill a piece that the end of the
  // file does not complete; one fewer is a whole last line.
  std::string full = "X=" + std::string(vekenviron::kMaxPiece - 2, 'v');
  EXPECT_EQ(readText(full).get("X"), "(unset)");
  EXPECT_EQ(readText(full.substr(1)).get("X"), "(unset)");  // "=vvv..." has no name
  std::string fits = "X=" + std::string(vekenviron::kMaxPiece - 3, 'v');
  EXPECT_EQ(readText(fits).get("X").size(), vekenviron::kMaxPiece - 3);
}

TEST(EnvironReader, LongFileNameLeavesRoomForTheClosingText) {
  std::string file(3000, 'f');
  MemoryEnviron env("abc\n");
  vekenviron::read_environ(file, env);
  ASSERT_EQ(env.warnings.size(), 1u);
  const std::string &w = env.warnings[0];
  EXPECT_LE(w.size(), vekenviron::kMaxWarning);
  EXPECT_TRUE(w.ends_with(vekenviron::kClosing));
  EXPECT_TRUE(w.starts_with("\n   File fff"));
}

TEST(EnvironReader, RefusedAssignmentIsReportedWithItsNameShownSafely) {
  MemoryEnviron env("P\x1b=1\nQ=2\n");
  env.refuse = [](const std::string &name) { return name != "Q"; };
  vekenviron::read_environ(kFile, env);
  EXPECT_EQ(env.get("Q"), "2");
  ASSERT_EQ(env.warnings.size(), 1u);
  EXPECT_EQ(env.warnings[0], "Problem in setting variable 'P\\x1b' in Vekenviron");
}

TEST(EnvironReader, AssignmentsFillTheirBlocksExactly) {
  MemoryEnviron env = readText("X = 'a b' \nY=${X}${X}\n", {});
  ASSERT_EQ(env.assignments.size(), 2u);
  EXPECT_EQ(env.assignments[0], "X=a b");
  EXPECT_EQ(env.sizes[0], std::string("X='a b'").size() + 1);
  EXPECT_EQ(env.assignments[1], "Y=a ba b");
}

// The reader reads CR LF as LF, as the runtime's text mode does, but a Ctrl-Z
// is an ordinary byte unless it ends the file: text mode ended the file at
// the first one, losing the rest of its line and every line after it.
TEST(EnvironReader, CarriageReturnsAndCtrlZ) {
  // clang-format off
  struct {
    std::string content;
    std::map<std::string, std::string> expected;
    bool warned;
  } cases[] = {
      {"A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}, false},
      {"BEFORE=1\nBAD=a\x1a" "b\nAFTER=2\n",
       {{"BEFORE", "1"}, {"BAD", "a\x1a" "b"}, {"AFTER", "2"}}, false},
      {"A=1\r\n\x1a", {{"A", "1"}}, false},
      {"A=1\x1a", {{"A", "1"}}, false},
      {"A='x\r'\r\n", {{"A", "x\r"}}, false},
      {"A=1\r\r\nB=2", {{"A", "1"}, {"B", "2"}}, false},
      {"\x1a\nA=1\n", {{"A", "1"}}, true},
  };
  // clang-format on
  for (const auto &c : cases)
    for (std::size_t chunk : {1u, 2u, 3u, 65536u}) {
      MemoryEnviron env = readText(c.content, {}, chunk);
      for (const auto &[name, value] : c.expected)
        EXPECT_EQ(env.get(name), value) << c.content << " read by " << chunk;
      EXPECT_EQ(env.warnings.size(), c.warned ? 1u : 0u) << c.content << " read by " << chunk;
    }
}

// A piece counts a CR LF pair as one character, as text mode did.
TEST(EnvironReader, LineOfMaximumLengthEndingInCrLf) {
  std::string line = "X=1" + std::string(vekenviron::kMaxPiece - 1 - 3, ' ') + "\r\nY=2\r\n";
  for (std::size_t chunk : {1u, 4096u, 65536u}) {
    MemoryEnviron env = readText(line, {}, chunk);
    EXPECT_EQ(env.get("X"), "1") << chunk;
    EXPECT_EQ(env.get("Y"), "2") << chunk;
    EXPECT_TRUE(env.warnings.empty()) << chunk;
  }
}

}  // namespace

namespace {

/// Reads a second file in the middle of a lookup of NESTED, as a host that
/// read one environment file from another would.
class NestingEnviron : public MemoryEnviron {
 public:
  using MemoryEnviron::MemoryEnviron;
  const char *lookup(const char *name) override {
    if (std::string_view(name) != "NESTED")
      return MemoryEnviron::lookup(name);
    inner.emplace("# the inner file\nI=${INNER_VALUE}-\"quoted\"\nJ=j\n",
                  std::map<std::string, std::string>{{"INNER_VALUE", "iv"}});
    vekenviron::read_environ("inner", *inner);
    return "nested";
  }
  std::optional<MemoryEnviron> inner;
};

// Each reading owns its pieces and its expansion: a second reading started from
// a lookup of the first leaves the first's line, value and unread rest intact.
TEST(EnvironReader, ReadingsStartedInsideOneAnotherStayApart) {
  NestingEnviron env("A=x${NESTED}y${OUTER}\nB=b\n", {{"OUTER", "o"}});
  vekenviron::read_environ(kFile, env);
  EXPECT_EQ(env.get("A"), "xnestedyo");
  EXPECT_EQ(env.get("B"), "b");
  ASSERT_TRUE(env.inner);
  EXPECT_EQ(env.inner->get("I"), "iv-quoted");
  EXPECT_EQ(env.inner->get("J"), "j");
  EXPECT_TRUE(env.warnings.empty());
}

}  // namespace
