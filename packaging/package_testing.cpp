#include "package_testing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "package_names.h"
#include "process.h"
#include "text.h"
#include "trees.h"

std::wstring release_dir() { return build_root() + L"\\release"; }

std::wstring package_name() { return widen(kPackageName); }

std::wstring product_name() { return widen(kProductName); }

namespace {

void addFiles(const std::wstring &root, const std::wstring &below,
              std::map<std::wstring, unsigned long long> &files) {
  WIN32_FIND_DATAW found;
  std::wstring dir = below.empty() ? root : root + L"\\" + below;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE)
    return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    std::wstring path = below.empty() ? name : below + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      addFiles(root, path, files);
    else
      files[path] = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) |
                    found.nFileSizeLow;
  } while (FindNextFileW(h, &found));
  FindClose(h);
}

}  // namespace

std::map<std::wstring, unsigned long long> tree_files(const std::wstring &root) {
  std::map<std::wstring, unsigned long long> files;
  addFiles(root, L"", files);
  return files;
}

void expect_runs_as_installed(const std::wstring &home) {
  SCOPED_TRACE(narrow(home));
  bool blank = home.find(L' ') != std::wstring::npos;
  std::string expectedHome = narrow(blank ? short_path(home) : home);
  RunResult h = run(home + L"\\bin\\x64\\Vek.exe", {"VEKHOME"});
  EXPECT_EQ(h.status, 0u) << h.err;
  EXPECT_EQ(h.raw_out, expectedHome);
  const std::vector<std::pair<const wchar_t *, std::vector<std::string>>> commands = {
      {L"\\bin\\Vek.exe", {"CMD", "INSTALL", "my pkg.tar.gz"}},
      {L"\\bin\\x64\\Vek.exe", {"CMD", "INSTALL", "my pkg.tar.gz"}},
      {L"\\bin\\x64\\Vekcmd.exe", {"INSTALL", "my pkg.tar.gz"}},
  };
  for (const auto &[vek, args] : commands) {
    RunResult r = run(home + vek, args);
    EXPECT_EQ(r.status, 0u) << narrow(vek) << r.err;
    EXPECT_NE(r.out.find("install_packages"), std::string::npos) << narrow(vek) << r.out;
    EXPECT_NE(r.out.find("my pkg.tar.gz"), std::string::npos) << narrow(vek) << r.out;
  }
  for (const wchar_t *script : {L"\\bin\\Vekscript.exe", L"\\bin\\x64\\Vekscript.exe"}) {
    RunResult r = run(home + script, {"-e", "show it runs", "-e", "quit 3"});
    EXPECT_EQ(r.status, 3u) << narrow(script) << r.err;
    EXPECT_EQ(r.out, "it runs\n") << narrow(script);
  }
}
