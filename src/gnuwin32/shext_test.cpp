// The user directory: the order of its sources and its trimming as logic, and
// getVekUser as programs see it, with the Documents folder redirected.
#include "shext.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "process.h"
#include "text.h"
#include "trees.h"
#include "userdir.h"

// Declared by hand with C linkage: shext_c_check.c defines it as C, and a mangled C++ name would
// not link to that definition.
extern "C" char *vekuser_from_c(void);

namespace {

TEST(UserHome, CallableFromC) {
  char *dir = vekuser_from_c();  // HOME or the Documents folder of this process
  ASSERT_NE(dir, nullptr);
  freeVekUser(dir);
}

using Source = std::function<std::optional<std::string>()>;

// Turns a fixed answer into a source function: null gives a source without a directory, "" one
// that yields an empty directory. Only the pointer is captured, so the text must outlive the
// returned function, as the string literals of the cases do.
Source yields(const char *dir) {
  return [dir]() -> std::optional<std::string> {
    if (!dir)
      return std::nullopt;
    return dir;
  };
}

struct ChoiceCase {
  const char *vekUser, *home, *documents, *homeDrive, *homePath, *cwd;
  std::optional<std::string> expected;
};

// The rows expect the choice untrimmed, so "D:\work\" keeps its last backslash. A home drive
// without a home path, or the reverse, counts as no source, and the current directory follows.
TEST(UserDirectoryChoice, FirstSourceThatYieldsWins) {
  const ChoiceCase cases[] = {
      {"D:\\work\\", "H", "Doc", "C:", "\\p", "cwd", "D:\\work\\"},
      {"", "H", "Doc", "C:", "\\p", "cwd", ""},  // empty, and still final
      {nullptr, "", "Doc", "C:", "\\p", "cwd", ""},
      {nullptr, "H", "Doc", "C:", "\\p", "cwd", "H"},
      {nullptr, nullptr, "Doc", "C:", "\\p", "cwd", "Doc"},
      {nullptr, nullptr, nullptr, "C:", "\\p", "cwd", "C:\\p"},
      {nullptr, nullptr, nullptr, "C:", nullptr, "cwd", "cwd"},
      {nullptr, nullptr, nullptr, nullptr, "\\p", "cwd", "cwd"},
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const auto &c : cases) {
    UserDirectorySources s;
    s.vekUser = c.vekUser;
    s.home = c.home;
    s.documents = yields(c.documents);
    s.homeDrive = c.homeDrive;
    s.homePath = c.homePath;
    s.currentDirectory = yields(c.cwd);
    EXPECT_EQ(choose_user_directory(s), c.expected) << c.expected.value_or("(none)");
  }
}

// Both functions raise the same counter, so 1 after the first choice means that the Documents
// source was asked and the current directory was not.
TEST(UserDirectoryChoice, LaterSourcesAreNotAskedOnceOneYields) {
  int asked = 0;
  UserDirectorySources s;
  s.documents = [&]() -> std::optional<std::string> {
    ++asked;
    return "Doc";
  };
  s.homeDrive = "C:";
  s.homePath = "\\p";
  s.currentDirectory = [&]() -> std::optional<std::string> {
    ++asked;
    return "cwd";
  };
  EXPECT_EQ(choose_user_directory(s), "Doc");
  EXPECT_EQ(asked, 1);
  // The same sources with VEK_USER added: a count still at 1 shows that this second choice called
  // neither function.
  s.vekUser = "V";
  EXPECT_EQ(choose_user_directory(s), "V");
  EXPECT_EQ(asked, 1);
}

TEST(UserDirectoryTrimming, SeparatorsAndDriveRoots) {
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\work\\", "D:\\work"},
      {"D:\\", "D:\\"},
      {"D:\\\\", "D:\\"},
      {"D:/data//\\", "D:/data"},
      {"/", "/"},
      {"\\", "\\"},
      {"//", "/"},
      {"", ""},
      {"D:", "D:"},
      {"D:/", "D:/"},
      {"a:\\\\\\", "a:\\"},
      {"x\\", "x"},
      {"\\\\server\\share\\", "\\\\server\\share"},
  };
  for (auto [in, out] : cases) {
    // Trimming works in place, so a copy is trimmed and the input stays whole for the failure
    // message.
    std::string dir = in;
    trim_user_directory(dir);
    EXPECT_EQ(dir, out) << in;
  }
}

TEST(NarrowPath, ConvertsToUtf8) {
  std::wstring path = widen("C:\\Users\\Jürgen\\Documents\\文書");
  char *narrow = Vek_narrow_path(path.c_str());
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, "C:\\Users\\J\xC3\xBCrgen\\Documents\\\xE6\x96\x87\xE6\x9B\xB8");
  freeVekUser(narrow);
}

TEST(NarrowPath, UnconvertiblePathYieldsNothing) {
  // 0xD800 is the first half of a surrogate pair, and the 'x' after it is no second half, so the
  // path has no exact UTF-8 form. The result must be null, not a path with a replacement character
  // that names another file.
  const wchar_t lone[] = {L'C', L':', L'\\', wchar_t(0xD800), L'x', 0};
  EXPECT_EQ(Vek_narrow_path(lone), nullptr);
  freeVekUser(nullptr);
}

std::wstring probe() { return test_bin() + L"\\shext_probe.exe"; }

/// The Documents folder as this process finds it, in UTF-8.
std::string documentsFolder() {
  PWSTR wide = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &wide)));
  std::string path = wide ? narrow(wide) : "";
  // The string is the caller's to free whether or not the call succeeded, and CoTaskMemFree
  // accepts null.
  CoTaskMemFree(wide);
  return path;
}

/// Points the current user's Documents folder elsewhere while it lives. Other
/// programs of the prefix would see it too: every test that reaches the
/// Documents source lives in this program, and the rest set HOME.
class DocumentsRedirect {
 public:
  explicit DocumentsRedirect(const std::wstring &path) {
    // KEY_SET_VALUE covers both writing the value here and deleting it in the destructor.
    RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    DWORD size = 0;
    // The first query fetches only the type and the size in bytes, the second the data. When there
    // is no value, old_ stays empty, which tells the destructor to delete the value instead of
    // restoring it.
    if (RegQueryValueExW(key_, L"Personal", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      old_.resize(size);
      RegQueryValueExW(key_, L"Personal", nullptr, &type_, old_.data(), &size);
    }
    set(REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
        DWORD((path.size() + 1) * sizeof(wchar_t)));
  }
  // Restores the old bytes under their old type, or deletes the value; the key is closed last
  // because both go through it.
  ~DocumentsRedirect() {
    if (old_.empty())
      RegDeleteValueW(key_, L"Personal");
    else
      set(type_, old_.data(), DWORD(old_.size()));
    RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t *kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  // The size is in bytes and includes the terminating null: a path of 10 characters is passed as
  // (10 + 1) * 2 = 22.
  void set(DWORD type, const BYTE *data, DWORD size) {
    RegSetValueExW(key_, L"Personal", 0, type, data, size);
  }
  HKEY key_ = nullptr;
  DWORD type_ = REG_EXPAND_SZ;
  // The raw registry data, never converted, so that it goes back exactly as it was.
  std::vector<BYTE> old_;
};

RunResult userDirectory(std::vector<std::pair<std::wstring, std::optional<std::wstring>>> env,
                        const std::wstring &cwd = L"") {
  RunOptions options;
  options.env = {{L"VEK_USER", std::nullopt}, {L"HOME", std::nullopt}};
  // Appended after the two unset entries, so a variable named in env is listed twice; the tests
  // count on the later entry taking effect.
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.cwd = cwd;
  return run(probe(), {"user"}, options);
}

TEST(UserHome, EnvironmentComesFirst) {
  EXPECT_EQ(userDirectory({{L"VEK_USER", L"D:\\work\\"}, {L"HOME", L"E:\\h"}}).out, "D:\\work");
  EXPECT_EQ(userDirectory({{L"HOME", L"D:\\"}}).out, "D:\\");
  EXPECT_EQ(userDirectory({{L"HOME", L"D:\\\\"}}).out, "D:\\");
  // An empty VEK_USER is a value, not an absence: HOME must not replace it, and the program must
  // not end with the fatal status.
  RunResult empty = userDirectory({{L"VEK_USER", L""}, {L"HOME", L"E:\\h"}});
  EXPECT_EQ(empty.status, 0u);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(userDirectory({{L"HOME", widen("C:\\Jürgen\\")}}).out, "C:\\Jürgen");
}

TEST(UserHome, DocumentsFolderWhenNeitherVariableIsSet) {
  RunResult r = userDirectory({});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, documentsFolder());
  // documentsFolder gives "" when its call fails, so the comparison above could hold with both
  // sides empty.
  EXPECT_NE(r.out, "");
}

// The Documents folder of a user such as Jürgen reaches the system in UTF-8,
// the code page that every other part reads it in.
TEST(UserHome, NonAsciiDocumentsFolderArrivesInUtf8) {
  std::wstring folder = scratch_dir(widen("\\Jürgen 文書\\Documents"));
  // In place before the probe starts, and undone at the end of the scope, even when an expectation
  // fails.
  DocumentsRedirect redirect(folder);
  RunResult r = userDirectory({});
  EXPECT_EQ(r.out, narrow(folder));
  EXPECT_EQ(run(probe(), {"documents"}).out, narrow(folder));
}

TEST(UserHome, WithoutDocumentsFolderTheHomeDriveOrCurrentDirectory) {
  // The folder is created when missing, so the redirection must point where creation fails: on a
  // drive that is expected not to exist.
  DocumentsRedirect redirect(L"Q:\\no such drive\\Documents");
  // An assertion that stops the test: if the Documents source still yielded a folder, the later
  // sources would not be reached.
  ASSERT_EQ(run(probe(), {"documents"}).out, "(null)");
  EXPECT_EQ(userDirectory({{L"HOMEDRIVE", L"C:"}, {L"HOMEPATH", L"\\Users\\me\\"}}).out,
            "C:\\Users\\me");
  std::wstring cwd = scratch_dir(widen("\\cwd ü"));
  // HOMEDRIVE alone makes no directory, so "C:" is passed over for the current directory.
  EXPECT_EQ(userDirectory({{L"HOMEDRIVE", L"C:"}, {L"HOMEPATH", std::nullopt}}, cwd).out,
            narrow(cwd));
}

}  // namespace
