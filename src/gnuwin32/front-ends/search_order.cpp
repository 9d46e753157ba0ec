/*
 * Builds the ordered list of paths to try for a program name, without looking at the disk;
 * run_child's search takes the first that is a file. Folders form the outer order and extensions
 * the inner one, so every extension is tried in one folder before the next folder is.
 */
#include "search_order.h"

#include <algorithm>

namespace {

constexpr std::string_view kDefaultExtensions = ".COM;.EXE;.BAT;.CMD";

// Only a dot in the last path part with something after it counts: "a.b\c" and "x." have no
// extension.
bool hasExtension(std::string_view name) {
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 1 < name.size() &&
         name.find_first_of("\\/", dot) == std::string_view::npos;
}

bool namesAPlace(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> split_search_list(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    auto end = list.find(';');
    std::string item(list.substr(0, end));
    // Runs after the split, so quotes do not protect a semicolon inside them.
    std::erase(item, '"');
    if (!item.empty())
      items.push_back(std::move(item));
    if (end == std::string_view::npos)
      break;
    list.remove_prefix(end + 1);
  }
  return items;
}

std::vector<std::string> search_candidates(std::string_view name, bool currentDirectoryFirst,
                                           std::string_view path, std::string_view pathext) {
  std::vector<std::string> extensions =
      split_search_list(pathext.empty() ? kDefaultExtensions : pathext);
  std::vector<std::string> candidates;
  if (name.empty())
    return candidates;
  auto addIn = [&](std::string_view dir) {
    std::string base = dir.empty() ? std::string(name) : std::string(dir) + "\\" + std::string(name);
    // With ".COM;.EXE", "x.exe" gives x.exe, x.exe.COM and x.exe.EXE, while "x" gives only x.COM
    // and x.EXE.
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
    std::string_view d = dir;
    while (d.size() > 1 && (d.back() == '\\' || d.back() == '/') && d[d.size() - 2] != ':')
      d.remove_suffix(1);
    addIn(d);
  }
  return candidates;
}
