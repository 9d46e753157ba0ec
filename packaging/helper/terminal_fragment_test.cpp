// The Windows Terminal fragment's text, called directly; its form is checked
// in the terms of Windows Terminal's published profile schema.
#include "terminal_fragment.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

TEST(TerminalFragment, OneProfileRunningThisVersionsVekterm) {
  // The folder holds quotes, backslashes and a letter outside ASCII, so one comparison covers
  // escaping in both the command line and the icon. The whole text is compared, which also fixes
  // spacing and line ends.
  const std::string home = "C:\\Users\\Zoë \"Z\"\\Vek\\Vek-4.6.0";
  std::string text = terminal_fragment(home, "4.6.0", false);
  const std::string program =
      "C:\\\\Users\\\\Zoë \\\"Z\\\"\\\\Vek\\\\Vek-4.6.0\\\\bin\\\\x64\\\\Vekterm.exe";
  EXPECT_EQ(text,
            "{\n  \"profiles\": [\n    {\n"
            "      \"guid\": \"" +
                terminal_profile_guid("4.6.0", false) +
                "\",\n"
                "      \"name\": \"Vek 4.6.0\",\n"
                "      \"commandline\": \"\\\"" +
                program +
                "\\\"\",\n"
                "      \"icon\": \"" +
                program +
                "\",\n"
                "      \"startingDirectory\": \"%USERPROFILE%\"\n"
                "    }\n  ]\n}\n");
  EXPECT_EQ(terminal_fragment_file("4.6.0"), "Vek-4.6.0.json");
}

TEST(TerminalFragment, EachVersionAndScopeHasItsOwnProfile) {
  // The schema's ProfileGuid: registry form, hexadecimal digits.
  const std::regex guid(
      "^\\{[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}\\}$");
  // One set serves all four versions in both scopes, so a clash between any two of the eight
  // identifiers makes insert report false.
  std::set<std::string> seen;
  for (const char *version : {"4.6.0", "4.6.1", "4.5.2", "10.0.0"})
    for (bool allUsers : {false, true}) {
      std::string id = terminal_profile_guid(version, allUsers);
      EXPECT_TRUE(std::regex_match(id, guid)) << id;
      EXPECT_TRUE(seen.insert(id).second) << version << " " << allUsers;
      EXPECT_EQ(id, terminal_profile_guid(version, allUsers)) << "the same at each install";
    }
}

TEST(TerminalFragment, JsonStrings) {
  EXPECT_EQ(json_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // The length 3 is explicit. Control characters come out as four lowercase hex digits, without
  // short forms such as \n; the next check shows that UTF-8 letters pass unchanged.
  EXPECT_EQ(json_string(std::string("\n\t\x01", 3)), "\"\\u000a\\u0009\\u0001\"");
  EXPECT_EQ(json_string("Vëk"), "\"Vëk\"");
}

}  // namespace
