/*
 * Prints the registered installations by walking each pairing of two hives and two product keys,
 * opened for reading only. list_installations opens a key, readProduct turns its subkeys and
 * values into entries, and printEntries lays them out as aligned lines. The heading comes once,
 * before the first key that yields an entry. A key that does not exist is passed over, while one
 * that exists but cannot be opened gives a warning and a failing status without ending the walk.
 */
#include "VekSetReg_list.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "exit_status.h"
#include "unique_key.h"

namespace {

constexpr const char *kProducts[] = {"Software\\Tarquel\\Vek", "Software\\Tarquel\\Vek64"};

struct Hive {
  HKEY root;
  const char *name;
};
const Hive kHives[] = {{HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                       {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}};

/// One installation as a product key records it.
struct Entry {
  std::string label;
  std::optional<std::string> path;  ///< its InstallPath
  bool current = false;
};

// Asks for the size first, then for the data. A missing value and one that is not REG_SZ both give
// nullopt.
std::optional<std::string> readString(HKEY key, const char *subkey, const char *name) {
  DWORD size = 0;
  if (RegGetValueA(key, subkey, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string value(size, '\0');
  if (RegGetValueA(key, subkey, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The size reported counts the terminating zero, so the text is cut at its first zero: "C:\Vek"
  // arrives as 7 bytes and leaves as 6.
  value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
  return value;
}

std::vector<std::string> subkeyNames(HKEY key) {
  std::vector<std::string> names;
  // A key name holds at most 255 UTF-16 units, which UTF-8 may take three
  // bytes each for.
  char name[3 * 255 + 1];
  for (DWORD i = 0;; i++) {
    // Each call overwrites size with the name's length, so it must be reset to the full buffer
    // before the next one.
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      break;
    if (rc == ERROR_SUCCESS)
      names.emplace_back(name, size);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// The installations below one product key, the current one marked: the one
/// that the key's own "InstallPath" and "Current Version" name, as the
/// lookup of a registered home finds it.
std::vector<Entry> readProduct(HKEY key) {
  std::optional<std::string> currentLabel = readString(key, nullptr, "Current Version");
  std::optional<std::string> currentPath = readString(key, nullptr, "InstallPath");
  std::vector<Entry> entries;
  bool currentFound = false;
  for (const std::string &label : subkeyNames(key)) {
    Entry entry{label, readString(key, label.c_str(), "InstallPath")};
    // A missing "Current Version" matches no label here; a missing "InstallPath" lets the label
    // alone decide.
    entry.current = !currentFound && currentLabel == label &&
                    (!currentPath || currentPath == entry.path);
    currentFound = currentFound || entry.current;
    entries.push_back(entry);
  }
  // Values that match no version key still name an installation, so they get an entry of their own
  // after the sorted ones.
  if (!currentFound && (currentLabel || currentPath))
    entries.push_back({currentLabel.value_or("(no Current Version)"), currentPath, true});
  return entries;
}

bool folderExists(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void printEntries(const std::vector<Entry> &entries) {
  std::size_t width = 0;
  for (const Entry &e : entries)
    width = std::max(width, e.label.size());
  for (const Entry &e : entries) {
    std::string notes;
    if (e.current)
      notes = "current";
    if (!e.path)
      notes += notes.empty() ? "no InstallPath" : ", no InstallPath";
    else if (!folderExists(*e.path))
      notes += notes.empty() ? "folder missing" : ", folder missing";
    std::string line = "  " + e.label + std::string(width - e.label.size(), ' ');
    if (e.path)
      line += "  " + *e.path;
    if (!notes.empty())
      line += "  (" + notes + ")";
    std::puts(line.c_str());
  }
}

}  // namespace

int list_installations() {
  int status = kSucceeded;
  bool any = false;
  for (const Hive &hive : kHives)
    for (const char *product : kProducts) {
      LONG opened = ERROR_SUCCESS;
      UniqueKey key = open_key(hive.root, product, KEY_READ, &opened);
      if (opened == ERROR_FILE_NOT_FOUND)
        continue;
      if (!key) {
        std::fprintf(stderr, "Warning: cannot read key '%s\\%s' (error %ld)\n", hive.name, product,
                     opened);
        status = kRegListIncomplete;
        continue;
      }
      std::vector<Entry> entries = readProduct(key.get());
      if (entries.empty())
        continue;
      std::printf("%s%s\\%s\n", any ? "" : "Registered installations of Vek:\n", hive.name,
                  product);
      printEntries(entries);
      any = true;
    }
  // After an unreadable key nothing can be said about what is registered, so the sentence is left
  // out.
  if (!any && status == kSucceeded)
    std::puts(
        "No installation of Vek is registered, neither for all users nor for the "
        "current user.");
  return status;
}
