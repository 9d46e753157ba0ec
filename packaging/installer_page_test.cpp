// The installer's pages with a display (the test run's Xvfb): the choice of
// all users or the current user comes first, and the folder page that follows
// offers the chosen scope's folder. The installer is ended before it installs
// anything, so the display's prefix stays as it was.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "package_testing.h"
#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kTitle = L"Vek " + kVersion + L" Setup";

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
    result = path;
  CoTaskMemFree(path);
  return result;
}

/// The visible controls of the installer's window: buttons by their text, and
/// the text of its edit field.
struct Page {
  std::map<std::wstring, HWND> buttons;
  std::wstring edit;
};

BOOL CALLBACK readControl(HWND child, LPARAM into) {
  auto *page = reinterpret_cast<Page *>(into);
  if (!IsWindowVisible(child))
    return TRUE;
  wchar_t className[64] = L"";
  GetClassNameW(child, className, 64);
  wchar_t text[512] = L"";
  // Another process's edit field answers only WM_GETTEXT itself.
  SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  if (_wcsicmp(className, L"Button") == 0)
    page->buttons[text] = child;
  else if (_wcsicmp(className, L"Edit") == 0)
    page->edit = text;
  return TRUE;
}

/// Waits up to 20 s for the installer's window to show a page with the button
/// named wanted, and reads the page.
Page waitForPage(const std::wstring &wanted, HWND *window) {
  Page page;
  for (int i = 0; i < 400; i++, Sleep(50)) {
    page = Page{};
    *window = FindWindowW(nullptr, kTitle.c_str());
    if (!*window)
      *window = FindWindowW(nullptr, (kTitle + L" ").c_str());
    if (!*window)
      continue;
    EnumChildWindows(*window, readControl, reinterpret_cast<LPARAM>(&page));
    if (page.buttons.count(wanted))
      break;
  }
  return page;
}

bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void press(HWND window, const Page &page, const std::wstring &button, int id) {
  ASSERT_EQ(page.buttons.count(button), 1u) << narrow(button);
  // Posted: the installer runs a custom page in a message loop of its own, so
  // the press that leads to one returns only when that page is left.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(page.buttons.at(button)));
}

class InstallerPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("VEK_TEST_DISPLAY"))
      GTEST_SKIP() << "no display";
    if (!GetSystemMetrics(SM_CXSCREEN))
      GTEST_SKIP() << "no screen";
    std::wstring setup = release_dir() + L"\\" + package_name() + L"-setup.exe";
    ASSERT_TRUE(file_exists(setup));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L"\"" + setup + L"\"";
    ASSERT_TRUE(CreateProcessW(setup.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process_));
  }
  void TearDown() override {
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  PROCESS_INFORMATION process_{};
};

const std::wstring kAllUsers = L"Anyone who uses this computer (all users)";
const std::wstring kCurrentUser = L"Only for me";

TEST_F(InstallerPages, ScopeComesFirstAndChoosesTheFolderOffered) {
  HWND window = nullptr;
  Page scope = waitForPage(kCurrentUser, &window);
  ASSERT_EQ(scope.buttons.count(kAllUsers), 1u) << "the choice of users comes first";
  // The test runs with administrator rights: all users is the default.
  EXPECT_TRUE(checked(scope.buttons.at(kAllUsers)));
  EXPECT_FALSE(checked(scope.buttons.at(kCurrentUser)));

  std::wstring userPrograms = knownFolder(FOLDERID_UserProgramFiles);
  if (userPrograms.empty())
    userPrograms = knownFolder(FOLDERID_LocalAppData) + L"\\Programs";
  const std::wstring folder = L"\\Vek\\Vek-" + kVersion;
  struct {
    const std::wstring &choice;
    std::wstring offered;
  } cases[] = {{kCurrentUser, userPrograms + folder},
               {kAllUsers, knownFolder(FOLDERID_ProgramFiles) + folder}};
  for (const auto &c : cases) {
    SCOPED_TRACE(narrow(c.choice));
    PostMessageW(scope.buttons.at(c.choice), BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && !checked(scope.buttons.at(c.choice)); i++)
      Sleep(50);
    press(window, scope, L"&Next >", IDOK);
    Page where = waitForPage(L"B&rowse...", &window);
    EXPECT_EQ(where.edit, c.offered);
    press(window, where, L"< &Back", 3);
    scope = waitForPage(kCurrentUser, &window);
    ASSERT_EQ(scope.buttons.count(kAllUsers), 1u);
    EXPECT_TRUE(checked(scope.buttons.at(c.choice))) << "the choice stays when going back";
  }
  EXPECT_FALSE(file_exists(userPrograms + folder));
  EXPECT_FALSE(file_exists(knownFolder(FOLDERID_ProgramFiles) + folder));
}

}  // namespace
