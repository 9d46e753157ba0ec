/*
 * Builds the list of file names to try for a program, without asking the disk whether they exist.
 * search_candidates splits the extensions and the path with the same split_search_list, then joins
 * each folder, the name and each extension. The order of the result is the order of preference, so
 * a caller takes the first name that exists.
 */
#include "search_order.h"

#include <cctype>

#include "path_separator.h"

namespace {

constexpr std::string_view kDefaultExtensions = ".COM;.EXE;.BAT;.CMD";

// The last dot counts only with text after it and no separator there: "tool." and "a.b\tool" have
// no extension.
bool hasExtension(std::string_view name) {
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 1 < name.size() &&
         name.find_first_of("\\/", dot) == std::string_view::npos;
}

bool namesAPlace(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

// "D:rel" and "\x" fail here: they depend on a drive's current directory or on the current drive.
bool is_absolute_folder(std::string_view dir) {
  if (dir.size() >= 2 && is_path_separator(dir[0]) && is_path_separator(dir[1]))
    return true;
  return dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' &&
         is_path_separator(dir[2]);
}

std::vector<std::string> split_search_list(std::string_view list) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;  // a ';' between quotes belongs to the folder's name
    } else if (c == ';' && !quoted) {
      if (!item.empty())
        items.push_back(std::move(item));
      // The move above leaves item with an unspecified value, so it must be cleared before the
      // next entry is gathered.
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty())
    items.push_back(std::move(item));
  return items;
}

std::vector<std::string> search_candidates(std::string_view name, bool currentDirectoryFirst,
                                           bool relativeEntries, std::string_view path,
                                           std::string_view pathext) {
  std::vector<std::string> extensions = split_search_list(pathext.empty() ? kDefaultExtensions
                                                                          : pathext);
  std::vector<std::string> candidates;
  if (name.empty())
    return candidates;
  auto addIn = [&](std::string_view dir) {
    std::string base = dir.empty() ? std::string(name)
                                   : std::string(dir) + "\\" + std::string(name);
    if (hasExtension(name))
      candidates.push_back(base);
    for (const auto &ext : extensions)
      candidates.push_back(base + ext);
  };
  if (namesAPlace(name)) {
    addIn("");
    return candidates;
  }
  if (currentDirectoryFirst)
    addIn(".");
  for (const auto &dir : split_search_list(path)) {
    if (!relativeEntries && !is_absolute_folder(dir))
      continue;
    std::string_view d = dir;
    // addIn puts in its own separator, so "C:\b\" is cut to "C:\b". The last character stays: an
    // empty d would make addIn use the bare name.
    while (d.size() > 1 && is_path_separator(d.back()))
      d.remove_suffix(1);
    addIn(d);
  }
  return candidates;
}
