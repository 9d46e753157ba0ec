/*
 * Rewrites or judges command lines with quote-toggling scans, and looks up programs on a machine
 * that exists only as a list of strings. The line functions are independent of one another and
 * keep no state between calls. The search runs in layers: windows_search turns a name into
 * candidate paths, and machine_opens decides whether a candidate exists by bringing it and every
 * listed file to the same normalised lower-case form. The disk and the environment are never read,
 * so a result depends on the arguments alone.
 */
#include "interpreter_model.h"

#include <algorithm>
#include <cctype>
#include <string_view>

std::optional<std::string> interpreter_expand_percents(const std::string &line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '%') {
      out += line[i++];
      continue;
    }
    std::size_t close = line.find('%', i + 1);
    if (close == std::string::npos) {
      out += line.substr(i);
      break;
    }
    std::string name = line.substr(i + 1, close - i - 1);
    // Only the first % is consumed here, as the second may open a name: "%%cd:~,%" gives "%", then
    // drops "%cd:~,%".
    if (name.empty()) {
      out += '%';
      i = close;
    } else if (name == "cd:~,") {
      i = close + 1;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// An unclosed quote also gives false, since text joined on later would have its quoting reversed.
bool interpreter_nothing_live(const std::string &line) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && std::string_view("&|<>^()").find(c) != std::string_view::npos)
      return false;
  }
  return !quoted;
}

std::vector<std::string> batch_parameters(const std::string &text) {
  std::vector<std::string> params;
  bool quoted = false;
  std::string token;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    // A quote has already switched the state and is still added to the token, so a,,"b c"=d gives
    // a, "b c" and d, while "" stays a parameter of its own.
    if (!quoted && std::string_view(" \t,;=").find(c) != std::string_view::npos) {
      if (!token.empty())
        params.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty())
    params.push_back(token);
  return params;
}

std::string interpreter_strip_outer_quotes(std::string_view line) {
  if (line.empty() || line.front() != '"')
    return std::string(line);
  // The interpreter leaves a line alone that is one quoted name holding blanks
  // and none of its special characters.
  if (std::count(line.begin(), line.end(), '"') == 2) {
    std::string_view quoted = line.substr(1, line.find('"', 1) - 1);
    if (quoted.find_first_of(" \t") != std::string_view::npos &&
        quoted.find_first_of("&<>()@^|") == std::string_view::npos)
      return std::string(line);
  }
  // The last quote need not end the line: what follows it stays. With a single quote, rfind finds
  // nothing more to remove.
  std::string inner(line.substr(1));
  if (auto last = inner.rfind('"'); last != std::string::npos)
    inner.erase(last, 1);
  return inner;
}

namespace {

std::string lowered(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

/// A path as the file system reads it: absolute, '/' as '\\', the last name
/// without its trailing dots and blanks or its "::$DATA".
std::string normalised(const SearchMachine &machine, std::string path) {
  // Slashes go first because the later steps look for backslashes only. The stream suffix goes
  // before the trailing dots and blanks, which it would otherwise hide: "a.bat.::$DATA" becomes
  // "a.bat".
  std::replace(path.begin(), path.end(), '/', '\\');
  bool absolute = (path.size() >= 3 && path[1] == ':' && path[2] == '\\') ||
                  path.starts_with("\\\\");
  if (!absolute)
    path = machine.currentFolder + "\\" + path;
  // Starting at 2 spares the leading pair of a share path.
  for (std::size_t at; (at = path.find("\\\\", 2)) != std::string::npos;)
    path.erase(at, 1);
  if (lowered(path).ends_with("::$data"))
    path.resize(path.size() - 7);
  while (!path.empty() && (path.back() == '.' || path.back() == ' ') &&
         !isSeparator(path[path.size() - 2]))
    path.pop_back();
  // ".\\" inside the path names the folder it stands in.
  for (std::size_t at; (at = path.find("\\.\\")) != std::string::npos;)
    path.erase(at, 2);
  return path;
}

// Starts with one empty entry so that back() is valid from the first character. Empty entries are
// dropped at the end: C:\a;;"C:\b;c" gives C:\a and C:\b;c. It splits PATHEXT too.
std::vector<std::string> pathFolders(const std::string &path) {
  std::vector<std::string> folders(1);
  bool quoted = false;
  for (char c : path) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ';' && !quoted)
      folders.emplace_back();
    else
      folders.back() += c;
  }
  folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
  return folders;
}

bool absoluteFolder(const std::string &folder) {
  return (folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
          folder[1] == ':' && isSeparator(folder[2])) ||
         (folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]));
}

// A dot in a folder name or at the very end doesn't count: "a.b\tool" and "tool." have no
// extension.
bool lastNameHasExtension(const std::string &name) {
  std::size_t start = name.find_last_of("\\/");
  std::string last = start == std::string::npos ? name : name.substr(start + 1);
  std::size_t dot = last.rfind('.');
  return dot != std::string::npos && dot + 1 < last.size();
}

}  // namespace

std::optional<std::string> machine_opens(const SearchMachine &machine, std::string path) {
  std::string wanted = lowered(normalised(machine, std::move(path)));
  for (const auto &file : machine.files)
    if (lowered(normalised(machine, file)) == wanted)
      return file;
  return std::nullopt;
}

std::optional<std::string> windows_search(const SearchMachine &machine, const std::string &name) {
  std::string asRead = name;
  if (lowered(asRead).ends_with("::$data") && asRead.size() > 7)
    asRead.resize(asRead.size() - 7);
  // A name made up only of dots and blanks is left as it is.
  while (asRead.size() > 1 && (asRead.back() == '.' || asRead.back() == ' ') &&
         asRead.find_first_not_of(". ") != std::string::npos)
    asRead.pop_back();
  if (asRead.empty())
    return std::nullopt;
  std::vector<std::string> extensions = pathFolders(machine.pathext.empty() ? ".COM;.EXE;.BAT;.CMD"
                                                                            : machine.pathext);
  // A name without an extension is never tried bare, so a file called just "tool" isn't found for
  // "tool".
  auto lookIn = [&](const std::string &base) -> std::optional<std::string> {
    if (lastNameHasExtension(asRead))
      if (auto file = machine_opens(machine, base))
        return file;
    for (const auto &ext : extensions)
      if (auto file = machine_opens(machine, base + ext))
        return file;
    return std::nullopt;
  };
  if (asRead.find_first_of("\\/:") != std::string::npos)
    return lookIn(asRead);
  std::vector<std::string> places;
  if (machine.currentFolderFirst)
    places.push_back(machine.currentFolder);
  for (const auto &folder : pathFolders(machine.path))
    if (machine.relativeEntries || absoluteFolder(folder))
      places.push_back(folder);
  // Every extension is tried in one place before the next place: with C:\a\tool.bat and
  // C:\b\tool.exe, PATH C:\a;C:\b finds the .bat, although .EXE comes earlier in PATHEXT.
  for (const auto &place : places) {
    std::string base = place;
    while (base.size() > 1 && isSeparator(base.back()))
      base.pop_back();
    if (auto file = lookIn(base + "\\" + asRead))
      return file;
  }
  return std::nullopt;
}

bool windows_starts_directly(const std::string &file) {
  std::string lower = lowered(file);
  return lower.ends_with(".exe") || lower.ends_with(".com");
}
