/*
 * Decides what an App Paths key should name from the values it is given, reaching the disk only
 * through the is_there callback. On install, app_path_facts describes the present value and
 * app_path_on_install turns those facts into a plan; on uninstall, app_path_on_uninstall picks a
 * successor from the records. Both write what app_path_target builds.
 */
#include "app_paths_choice.h"

#include <algorithm>
#include <cctype>

namespace {

/// path for comparing: quotes around it gone, / as \, trailing \ gone, ASCII
/// letters in lower case.
std::string comparable(std::string_view path) {
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  std::string text(path);
  for (char &c : text)
    c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Stopping at three characters keeps the backslash of a drive root such as C:\.
  while (text.size() > 3 && text.back() == '\\')
    text.pop_back();
  return text;
}

}  // namespace

std::string app_path_target(std::string_view home, std::string_view program) {
  std::string target(home);
  while (target.size() > 3 && (target.back() == '\\' || target.back() == '/'))
    target.pop_back();
  return target + "\\bin\\" + std::string(program);
}

AppPathFacts app_path_facts(std::string_view value,
                            const std::function<bool(const std::string &)> &is_there) {
  std::string file(value);
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
    file = file.substr(1, file.size() - 2);
  AppPathFacts facts;
  facts.exists = is_there(file);
  std::size_t slash = file.find_last_of("\\/");
  // A bare Vek.exe has no folder to look in; C:\Vek\bin\Vek.exe leads to C:\Vek\bin\x64\Vek.exe.
  facts.isVek = facts.exists && slash != std::string::npos &&
                is_there(file.substr(0, slash) + "\\x64\\Vek.exe");
  return facts;
}

bool app_path_names(std::string_view value, std::string_view home, std::string_view program) {
  return !home.empty() && comparable(value) == comparable(app_path_target(home, program));
}

AppPathPlan app_path_on_install(const std::optional<std::string> &current, bool currentIsVek,
                                bool currentExists, std::string_view home,
                                std::string_view program) {
  std::string target = app_path_target(home, program);
  if (current && !current->empty() && currentExists && !currentIsVek)
    return {};
  // This comparison is exact, so a value that differs from target only in case or quotes is
  // rewritten in the plain spelling.
  if (current && *current == target)
    return {};
  return {AppPathChange::Write, target};
}

AppPathPlan app_path_on_uninstall(const std::optional<std::string> &current, std::string_view home,
                                  std::string_view program,
                                  const std::vector<VersionRecord> &remaining) {
  if (!current || !app_path_names(*current, home, program))
    return {};
  // The first usable record in newest_first's order wins; comparing targets also recognises home's
  // own record in another spelling.
  for (const VersionRecord &record : newest_first(remaining))
    if (record.homeFound && !record.home.empty() &&
        !app_path_names(app_path_target(record.home, program), home, program))
      return {AppPathChange::Write, app_path_target(record.home, program)};
  return {AppPathChange::Remove, {}};
}
