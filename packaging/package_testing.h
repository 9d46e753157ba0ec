// Test support for the shipped packages: the release's file names, the files
// of a tree, and the checks that a tree runs as an installed one does.
#ifndef VEK_PACKAGING_PACKAGE_TESTING_H
#define VEK_PACKAGING_PACKAGE_TESTING_H

#include <map>
#include <string>
#include <string_view>

#include "registry.h"
#include "text.h"

/// The release folder of the build, where the release target puts the ZIP
/// and the installer.
std::wstring release_dir();
/// The packages' base name: Vek-<version>-win64, with -standin-engine when
/// they hold the stand-in engine.
std::wstring package_name();
/// The product's name in the installer ("Vek <version>", with " (stand-in
/// engine)").
std::wstring product_name();

/// Every file below root, by its path relative to root (backslashes), with
/// its size.
std::map<std::wstring, unsigned long long> tree_files(const std::wstring &root);

/// Checks (as GoogleTest failures) that the programs of the tree at home run
/// as in an installed tree: Vek.exe VEKHOME prints the home (its short form
/// when it holds a blank), Vek.exe CMD and Vekcmd start an engine command, and
/// Vekscript -e runs, through the dispatcher at the top of bin as well.
void expect_runs_as_installed(const std::wstring &home);

/// The text of a UTF-16 file with a byte-order mark (as the installer's log
/// is written); empty when it cannot be read.
std::wstring read_utf16_file(const std::wstring &path);

/// Every file below root, by its path relative to root, with its bytes.
std::map<std::wstring, std::string> tree_contents(const std::wstring &root);

/// Every value below tree (read at below), by "below\\subkey\\name", as its
/// type and bytes ("TYPE:BYTES"); an empty key as "below\\subkey\\" too.
void flatten_registry(const RegTree &tree, const std::wstring &below,
                      std::map<std::wstring, std::string> &into);

/// What differs between two maps keyed by paths or names, a line each:
/// "KIND changed or gone: KEY" for a key of want that got lacks or holds
/// otherwise, "KIND added: KEY" for one that only got has (no KIND when
/// kind is empty).
template <typename Map>
std::string map_differences(const Map &want, const Map &got, std::string_view kind) {
  const std::string lead = kind.empty() ? std::string() : std::string(kind) + " ";
  std::string text;
  for (const auto &[key, value] : want)
    if (!got.count(key) || got.at(key) != value)
      text += lead + "changed or gone: " + narrow(key) + "\n";
  for (const auto &[key, value] : got)
    if (!want.count(key))
      text += lead + "added: " + narrow(key) + "\n";
  return text;
}

/// Makes the prefix report version ("win10") to the release's installer,
/// whose own check wants Windows 10 version 1903 or later (Wine's prefix says
/// Windows 7); empty: the prefix's own again.
void installer_reports_windows(const std::wstring &version);

/// Makes link a junction (a mount point) to the folder target; false when
/// this Windows cannot.
bool make_junction(const std::wstring &link, const std::wstring &target);

#endif
