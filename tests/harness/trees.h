// The build's installed trees, scratch folders and file helpers for tests.
// Paths are wide strings; texts in files are UTF-8.
#ifndef VEK_TESTS_HARNESS_TREES_H
#define VEK_TESTS_HARNESS_TREES_H

#include <string>
#include <string_view>

/// The installed homes laid out by the install_trees fixture.
enum class Home {
  Plain,     ///< trees\Vek
  Blank,     ///< trees\Vek Home: the short form is expected from getVEKHOME
  NonAscii,  ///< trees\Vëk-Jürgen: UTF-8 expected end to end
};

std::wstring build_root();
std::wstring test_bin();
std::wstring tree_home(Home home);
std::wstring recorder_exe();

/// A fresh, empty folder for the running test: build\scratch\<suite>.<test><suffix>.
std::wstring scratch_dir(std::wstring_view suffix = L"");

/// An installation tree copied from an installed one into dest (made afresh).
void copy_tree(const std::wstring &from, const std::wstring &dest);
/// Copies a file, making the folders of dest as needed.
void copy_file(const std::wstring &from, const std::wstring &dest);
void make_dirs(const std::wstring &path);
/// Makes the folders of an absolute path longer than the plain file functions
/// take, through the "\\\\?\\" form.
void make_long_dirs(const std::wstring &path);
void remove_tree(const std::wstring &path);
void write_file(const std::wstring &path, std::string_view content);
std::string read_file(const std::wstring &path);
bool file_exists(const std::wstring &path);
/// The short (8.3) form of an existing path, or the path itself.
std::wstring short_path(const std::wstring &path);

#endif
