// Every installed program but open carries the manifest that makes UTF-8 its
// code page and asks for no elevation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "text.h"
#include "trees.h"

namespace {

std::string manifestOf(const std::wstring &program) {
  HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!image)
    return {};
  std::string text;
  if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    HGLOBAL loaded = LoadResource(image, found);
    text.assign(static_cast<const char *>(LockResource(loaded)), SizeofResource(image, found));
  }
  FreeLibrary(image);
  return text;
}

TEST(Manifest, EveryProgramRunsWithUtf8AsItsCodePage) {
  std::wstring dir = tree_home(Home::Plain) + L"\\bin\\x64\\";
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((dir + L"*.exe").c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int programs = 0;
  do {
    std::wstring name = found.cFileName;
    std::string manifest = manifestOf(dir + name);
    if (_wcsicmp(name.c_str(), L"open.exe") == 0) {
      EXPECT_EQ(manifest, "") << "open runs with the system's code page";
      continue;
    }
    programs++;
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << narrow(name);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << narrow(name);
    EXPECT_NE(manifest.find("processorArchitecture=\"amd64\""), std::string::npos)
        << narrow(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  EXPECT_GE(programs, 2);
}

}  // namespace
