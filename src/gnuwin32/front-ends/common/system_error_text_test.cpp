// The system's text for an error, with its number, its inserts filled.
#include "system_error_text.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(SystemErrorText, NamesTheNumberAfterTheSystemsText) {
  std::string missing = system_error_text(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(missing.ends_with(" (error 2)")) << missing;
  // Some system text must stand before the number; without any, the result would be "error 2" with
  // no parentheses.
  EXPECT_GT(missing.size(), std::string(" (error 2)").size());
  EXPECT_EQ(missing.find_first_of("\r\n"), std::string::npos) << missing;
  // Looks at the character just before the suffix, the last one of the system's text.
  EXPECT_NE(missing[missing.size() - std::string(" (error 2)").size() - 1], '.') << missing;
}

TEST(SystemErrorText, FillsTheInsertsNobodyGave) {
  // "%1 is not a valid Win32 application."
  std::string bad = system_error_text(ERROR_BAD_EXE_FORMAT, "the program");
  EXPECT_EQ(bad.find('%'), std::string::npos) << bad;
  EXPECT_NE(bad.find("the program"), std::string::npos) << bad;
  std::string unnamed = system_error_text(ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(unnamed.find('%'), std::string::npos) << unnamed;
}

TEST(SystemErrorText, IsTheNumberAloneWhereTheSystemHasNoText) {
  // 0x2000ABCD is 536914893. Its bit 29 marks application-defined codes, which the system's own
  // errors do not use, so FormatMessageW finds no message.
  EXPECT_EQ(system_error_text(0x2000ABCD), "error 536914893");
}
