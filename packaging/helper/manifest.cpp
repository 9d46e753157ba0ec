/*
 * Turns the text of a file list into entries and back, and works out which folders the entries
 * need. Reading is all or nothing: the first bad line discards the whole list, so a caller gets
 * every entry or none. Paths are checked only on reading; the other two functions take entries as
 * they come.
 */
#include "manifest.h"

#include <algorithm>
#include <set>

namespace {

bool isHash(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

/// A relative path that stays below the folder it is relative to.
bool isInsidePath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.find(':') != std::string_view::npos ||
      path.find('/') != std::string_view::npos)
    return false;
  // Cutting at each backslash makes a doubled or trailing one show up as an empty part, refused
  // like . and .. are.
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = std::min(path.find('\\', begin), path.size());
    std::string_view part = path.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..")
      return false;
    if (end == path.size())
      return true;
    begin = end + 1;
  }
}

}  // namespace

std::optional<std::vector<ManifestEntry>> parse_manifest(std::string_view text) {
  std::vector<ManifestEntry> entries;
  // An editor that saved the list may have put a UTF-8 byte-order mark first.
  if (text.starts_with("\xef\xbb\xbf"))
    text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    // 67 is 64 digits, two blanks and at least one path character. Tested first, it keeps the
    // substr calls within the line; a blank line fails here too.
    if (line.size() < 67 || !isHash(line.substr(0, 64)) || line.substr(64, 2) != "  " ||
        !isInsidePath(line.substr(66)))
      return std::nullopt;
    entries.push_back({std::string(line.substr(66)), std::string(line.substr(0, 64))});
  }
  return entries;
}

std::string format_manifest(const std::vector<ManifestEntry> &entries) {
  std::string text;
  for (const ManifestEntry &e : entries)
    text += e.sha256 + "  " + e.path + "\n";
  return text;
}

std::vector<std::string> manifest_folders(const std::vector<ManifestEntry> &entries) {
  std::set<std::string> folders;
  // share\a\b\c.txt gives share\a\b, share\a, then share. Without cut > 0, cut - 1 could wrap to
  // npos and restart the search from the end.
  for (const ManifestEntry &e : entries)
    for (std::size_t cut = e.path.rfind('\\'); cut != std::string::npos && cut > 0;
         cut = e.path.rfind('\\', cut - 1))
      folders.insert(e.path.substr(0, cut));
  std::vector<std::string> deepestFirst(folders.begin(), folders.end());
  // More backslashes means deeper, so a folder always precedes its parent.
  std::sort(deepestFirst.begin(), deepestFirst.end(), [](const auto &a, const auto &b) {
    return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
  });
  return deepestFirst;
}
