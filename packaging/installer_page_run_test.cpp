// The installer's pages with a display (the test run's Xvfb): the choice of
// all users or the current user comes first, with the choice of PATH, and the
// folder page that follows offers the chosen scope's folder (that installer
// is ended before it installs anything). A whole installation and its
// uninstallation through their pages, in a folder of the test's own: what the
// finish pages say, and titles without a trailing blank.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "display.h"
#include "package_testing.h"
#include "registry.h"
#include "text.h"
#include "trees.h"
#include "vekversion.h"

namespace {

const std::wstring kVersion = widen(std::string(kVekMajor) + "." + kVekMinor);
const std::wstring kTitle = product_name() + L" Setup";
const std::wstring kUninstallTitle = product_name() + L" Uninstall";

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
    result = path;
  CoTaskMemFree(path);
  return result;
}

/// The visible controls of the installer's window: buttons by their text, the
/// text of its edit field, and the texts of its labels.
struct Page {
  std::map<std::wstring, HWND> buttons;
  std::wstring edit;
  std::wstring labels;  ///< every label's text, each followed by a line end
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
  else if (_wcsicmp(className, L"Static") == 0)
    page->labels += std::wstring(text) + L"\n";
  return TRUE;
}

/// Waits up to 20 s for the window titled title (exactly) to show a page with
/// the button named wanted (and a label holding label), and reads the page.
Page waitForPage(const std::wstring &wanted, HWND *window, const std::wstring &title = kTitle,
                 const std::wstring &label = L"") {
  Page page;
  for (int i = 0; i < 400; i++, Sleep(50)) {
    page = Page{};
    *window = FindWindowW(nullptr, title.c_str());
    if (!*window)
      continue;
    EnumChildWindows(*window, readControl, reinterpret_cast<LPARAM>(&page));
    if (page.buttons.count(wanted) && page.labels.find(label) != std::wstring::npos)
      break;
  }
  return page;
}

bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void press(HWND window, Page page, const std::wstring &button, int id) {
  // The page was read when what was waited for showed; its other buttons may
  // come a moment later (seen under load): read it again until this one shows.
  for (int i = 0; i < 400 && !page.buttons.count(button); i++, Sleep(50)) {
    page = Page{};
    EnumChildWindows(window, readControl, reinterpret_cast<LPARAM>(&page));
  }
  ASSERT_EQ(page.buttons.count(button), 1u) << narrow(button);
  // Posted: the installer runs a custom page in a message loop of its own, so
  // the press that leads to one returns only when that page is left.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(page.buttons.at(button)));
}

std::wstring setupExe() { return release_dir() + L"\\" + package_name() + L"-setup.exe"; }

class InstallerPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::optional<std::string> why = missing_display())
      GTEST_SKIP() << *why;
    ASSERT_TRUE(file_exists(setupExe()));
    installer_reports_windows(L"win10");
  }
  void start(const std::wstring &program, const std::wstring &options = L"") {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L"\"" + program + L"\"" + options;
    ASSERT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process_));
  }
  /// The started program's status once it ends (within 30 s).
  DWORD status() {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.hProcess, 30000) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.hProcess, &code);
    close();
    return code;
  }
  void close() {
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
      process_ = {};
    }
  }
  void TearDown() override { close(); }
  PROCESS_INFORMATION process_{};
};

const std::wstring kAllUsers = L"Anyone who uses this computer (all users)";
const std::wstring kCurrentUser = L"Only for me";

const std::wstring kOnPath = L"Put Vek on PATH, so that a new console finds Vek";
const std::wstring kProfile = L"Add a profile for this version to Windows Terminal";

TEST_F(InstallerPages, ScopeComesFirstAndChoosesTheFolderOffered) {
  start(setupExe());
  HWND window = nullptr;
  Page scope = waitForPage(kCurrentUser, &window);
  ASSERT_EQ(scope.buttons.count(kAllUsers), 1u) << "the choice of users comes first";
  // The test runs with administrator rights: all users is the default.
  EXPECT_TRUE(checked(scope.buttons.at(kAllUsers)));
  EXPECT_FALSE(checked(scope.buttons.at(kCurrentUser)));
  ASSERT_EQ(scope.buttons.count(kOnPath), 1u) << "the choice of PATH";
  EXPECT_TRUE(checked(scope.buttons.at(kOnPath))) << "on by default";
  ASSERT_EQ(scope.buttons.count(kProfile), 1u) << "the choice of a terminal profile";
  EXPECT_TRUE(checked(scope.buttons.at(kProfile))) << "on by default";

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
    EXPECT_TRUE(where.buttons.count(L"&Install")) << "titled without a trailing blank";
    EXPECT_EQ(where.edit, c.offered);
    press(window, where, L"< &Back", 3);
    scope = waitForPage(kCurrentUser, &window);
    ASSERT_EQ(scope.buttons.count(kAllUsers), 1u);
    EXPECT_TRUE(checked(scope.buttons.at(c.choice))) << "the choice stays when going back";
  }
  EXPECT_FALSE(file_exists(userPrograms + folder));
  EXPECT_FALSE(file_exists(knownFolder(FOLDERID_ProgramFiles) + folder));
}

// Through every page: the finish page says where Vek is and that a new
// console finds it; the uninstaller's pages, titled without a trailing blank,
// say that the folder was kept for the user's file in it.
TEST_F(InstallerPages, InstallAndUninstallSayWhatTheyDid) {
  const std::wstring folder = knownFolder(FOLDERID_LocalAppData) + L"\\pages test\\Vek";
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\pages test");
  start(setupExe(), L" /CurrentUser /NoPath /NoTerminalProfile /D=" + folder);
  HWND window = nullptr;
  Page scope = waitForPage(kCurrentUser, &window);
  ASSERT_EQ(scope.buttons.count(kOnPath), 1u);
  EXPECT_FALSE(checked(scope.buttons.at(kOnPath))) << "/NoPath unticks it";
  ASSERT_EQ(scope.buttons.count(kProfile), 1u);
  EXPECT_FALSE(checked(scope.buttons.at(kProfile))) << "/NoTerminalProfile unticks it";
  press(window, scope, L"&Next >", IDOK);
  Page where = waitForPage(L"B&rowse...", &window);
  EXPECT_EQ(where.edit, folder);
  press(window, where, L"&Install", IDOK);
  Page finish = waitForPage(L"&Finish", &window, kTitle, L"installed in");
  EXPECT_NE(finish.labels.find(L"installed in " + folder), std::wstring::npos)
      << narrow(finish.labels);
  EXPECT_NE(finish.labels.find(L"is not on PATH"), std::wstring::npos) << narrow(finish.labels);
  press(window, finish, L"&Finish", IDOK);
  EXPECT_EQ(status(), 0u);
  ASSERT_TRUE(file_exists(folder + L"\\bin\\x64\\Vek.exe"));

  write_file(folder + L"\\my notes.txt", "mine\n");
  start(folder + L"\\Uninstall.exe");
  Page confirm = waitForPage(L"&Uninstall", &window, kUninstallTitle);
  press(window, confirm, L"Cancel", IDCANCEL);
  EXPECT_EQ(status(), 1u) << "cancelled";
  EXPECT_TRUE(file_exists(folder + L"\\Uninstall.exe")) << "its start is back in its place";
  EXPECT_TRUE(file_exists(folder + L"\\bin\\x64\\Vek.exe"));

  // Its start ended (by Task Manager, a logoff) while the confirm page is
  // open, then Cancel: the installation keeps its start all the same.
  start(folder + L"\\Uninstall.exe");
  confirm = waitForPage(L"&Uninstall", &window, kUninstallTitle);
  close();
  press(window, confirm, L"Cancel", IDCANCEL);
  for (int i = 0; i < 200 && FindWindowW(nullptr, kUninstallTitle.c_str()); i++)
    Sleep(50);
  Sleep(500);  // until the uninstaller's process has ended
  EXPECT_TRUE(file_exists(folder + L"\\Uninstall.exe")) << "its start is in its place";

  // An installed file changed: the finish page lists it.
  const std::wstring environFile = folder + L"\\etc\\Vekcmd_environ";
  write_file(environFile, read_file(environFile) + "MY_SETTING=1\n");

  start(folder + L"\\Uninstall.exe");
  confirm = waitForPage(L"&Uninstall", &window, kUninstallTitle);
  ASSERT_EQ(confirm.buttons.count(L"&Uninstall"), 1u) << "titled without a trailing blank";
  press(window, confirm, L"&Uninstall", IDOK);
  Page done = waitForPage(L"&Finish", &window, kUninstallTitle, L"uninstalled");
  EXPECT_NE(done.labels.find(L"the folder was kept"), std::wstring::npos) << narrow(done.labels);
  EXPECT_NE(done.labels.find(L"holds files of yours"), std::wstring::npos) << narrow(done.labels);
  EXPECT_NE(done.labels.find(L"etc\\Vekcmd_environ"), std::wstring::npos)
      << "the kept files on the finish page: " << narrow(done.labels);
  EXPECT_EQ(done.labels.find(L"successfully"), std::wstring::npos) << narrow(done.labels);
  press(window, done, L"&Finish", IDOK);
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(read_file(folder + L"\\my notes.txt"), "mine\n");
  EXPECT_TRUE(file_exists(environFile));
  EXPECT_FALSE(file_exists(folder + L"\\bin"));
  remove_tree(knownFolder(FOLDERID_LocalAppData) + L"\\pages test");
}

/// Whether a window of this thread was told that the environment changed.
bool environmentAnnounced = false;

LRESULT CALLBACK listen(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_SETTINGCHANGE && l &&
      std::wstring(reinterpret_cast<const wchar_t *>(l)) == L"Environment")
    environmentAnnounced = true;
  return DefWindowProcW(window, message, w, l);
}

// Running programs (Explorer above all, which starts new consoles) hear of
// the new PATH when it is added and when it is taken away.
TEST_F(InstallerPages, PathChangesAreAnnounced) {
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\announce test";
  const std::wstring folder = top + L"\\Vek";
  remove_tree(top);
  auto environment = reg_read_tree(HKEY_CURRENT_USER, L"Environment");
  WNDCLASSW type{};
  type.lpfnWndProc = listen;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"VekTestListener";
  RegisterClassW(&type);
  HWND listener = CreateWindowW(type.lpszClassName, L"listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, type.hInstance, nullptr);
  ASSERT_NE(listener, nullptr);
  for (const std::wstring &program : {setupExe(), folder + L"\\Uninstall.exe"}) {
    SCOPED_TRACE(narrow(program));
    environmentAnnounced = false;
    start(program, program == setupExe() ? L" /S /CurrentUser /D=" + folder : L" /S");
    while (MsgWaitForMultipleObjects(1, &process_.hProcess, FALSE, 30000, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1)
      for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&m);
    EXPECT_EQ(status(), 0u);
    EXPECT_TRUE(environmentAnnounced);
  }
  DestroyWindow(listener);
  EXPECT_FALSE(file_exists(top));
  if (environment)
    reg_write_tree(HKEY_CURRENT_USER, L"Environment", *environment);
  remove_tree(top);
}

/// The message box that holds a button named button, with its page; null
/// when none shows within 20 s.
struct Box {
  HWND window = nullptr;
  Page page;
};

Box waitForBox(const std::wstring &button) {
  Box box;
  std::pair<Box *, const std::wstring *> search(&box, &button);
  for (int i = 0; i < 400 && !box.window; i++, Sleep(50))
    EnumWindows(
        [](HWND window, LPARAM into) -> BOOL {
          auto *found = reinterpret_cast<std::pair<Box *, const std::wstring *> *>(into);
          Page page;
          EnumChildWindows(window, readControl, reinterpret_cast<LPARAM>(&page));
          if (!IsWindowVisible(window) || !page.buttons.count(*found->second))
            return TRUE;
          *found->first = {window, page};
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
  return box;
}

BOOL CALLBACK findEdit(HWND child, LPARAM into) {
  wchar_t className[64] = L"";
  GetClassNameW(child, className, 64);
  if (!IsWindowVisible(child) || _wcsicmp(className, L"Edit") != 0)
    return TRUE;
  *reinterpret_cast<HWND *>(into) = child;
  return FALSE;
}

// The folder page follows the rule of /D=: a forward slash is refused with a
// message and the page stays, where NSIS itself would drop the slash without
// a word (C:\Tools/Vek would install into C:\ToolsVek).
TEST_F(InstallerPages, TheFolderPageRefusesAForwardSlash) {
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\slash test";
  remove_tree(top);
  make_dirs(top);
  start(setupExe(), L" /CurrentUser /NoPath");
  HWND window = nullptr;
  Page scope = waitForPage(kCurrentUser, &window);
  press(window, scope, L"&Next >", IDOK);
  Page where = waitForPage(L"B&rowse...", &window);
  HWND edit = nullptr;
  EnumChildWindows(window, findEdit, reinterpret_cast<LPARAM>(&edit));
  ASSERT_NE(edit, nullptr);
  const std::wstring typed = top + L"\\Tools/Vek";
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()),
                      SMTO_ABORTIFHUNG, 2000, nullptr);
  press(window, where, L"&Install", IDOK);
  Box box = waitForBox(L"OK");
  ASSERT_NE(box.window, nullptr) << "a message says why";
  EXPECT_NE(box.page.labels.find(L"forward slash"), std::wstring::npos) << narrow(box.page.labels);
  PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(box.page.buttons.at(L"OK")));
  where = waitForPage(L"B&rowse...", &window);
  EXPECT_EQ(where.buttons.count(L"&Install"), 1u) << "still on the folder page";
  EXPECT_EQ(tree_files(top).size(), 0u) << "nothing installed, into C:\\ToolsVek or anywhere";
  EXPECT_FALSE(file_exists(top + L"\\ToolsVek"));
  close();
  remove_tree(top);
}

// With pages, programs of the installation that are running are named and
// the user is asked to close them: cancel stays on the folder page and
// changes nothing, retry once they are closed installs.
TEST_F(InstallerPages, RunningVekIsClosedOrTheInstallationWaits) {
  const std::wstring top = knownFolder(FOLDERID_LocalAppData) + L"\\running test";
  const std::wstring folder = top + L"\\Vek";
  remove_tree(top);
  auto environment = reg_read_tree(HKEY_CURRENT_USER, L"Environment");
  start(setupExe(), L" /S /CurrentUser /NoPath /D=" + folder);
  ASSERT_EQ(status(), 0u);
  const std::string readme = read_file(folder + L"\\README.txt");

  PROCESS_INFORMATION vek{};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring program = folder + L"\\bin\\x64\\Vekscript.exe";
  std::wstring line = L"\"" + program + L"\" -e \"wait 60\"";
  ASSERT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &vek));
  Sleep(1500);
  start(setupExe(), L" /CurrentUser /NoPath /D=" + folder);
  HWND window = nullptr;
  Page scope = waitForPage(kCurrentUser, &window);
  press(window, scope, L"&Next >", IDOK);
  Page where = waitForPage(L"B&rowse...", &window);
  for (int answer : {IDCANCEL, IDRETRY}) {
    press(window, where, L"&Install", IDOK);
    Box box = waitForBox(L"&Retry");
    ASSERT_NE(box.window, nullptr) << "asked to close Vek";
    EXPECT_NE(box.page.labels.find(L"Vek is running"), std::wstring::npos)
        << narrow(box.page.labels);
    EXPECT_NE(box.page.labels.find(L"Vekscript.exe"), std::wstring::npos)
        << narrow(box.page.labels);
    if (answer == IDRETRY) {
      TerminateProcess(vek.hProcess, 1);
      WaitForSingleObject(vek.hProcess, 10000);
      Sleep(500);
    }
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(
                     box.page.buttons.at(answer == IDRETRY ? L"&Retry" : L"Cancel")));
    if (answer == IDCANCEL) {
      where = waitForPage(L"B&rowse...", &window);
      EXPECT_EQ(where.buttons.count(L"&Install"), 1u) << "still on the folder page";
      EXPECT_EQ(read_file(folder + L"\\README.txt"), readme);
    }
  }
  Page finish = waitForPage(L"&Finish", &window, kTitle, L"installed in");
  press(window, finish, L"&Finish", IDOK);
  EXPECT_EQ(status(), 0u);
  CloseHandle(vek.hProcess);
  CloseHandle(vek.hThread);

  start(folder + L"\\Uninstall.exe", L" /S");
  EXPECT_EQ(status(), 0u);
  EXPECT_FALSE(file_exists(top));
  if (environment)
    reg_write_tree(HKEY_CURRENT_USER, L"Environment", *environment);
  remove_tree(top);
}

}  // namespace
