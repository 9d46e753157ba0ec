/*
 * Chooses the architecture and the program to start, and describes the child that runs it.
 * parse_fe_options turns the arguments and VEK_ARCH into an action, an architecture and the index
 * of the first argument to pass on; fe_child then needs that architecture and index, and
 * names_script_runner gives the choice between Vekscript.exe and Vek.exe. Nothing is started or
 * printed here and no state is kept: errors come back as an action or as message text.
 */
#include "vekfe_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "ascii_case.h"
#include "path_separator.h"

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kArchNames = {{
    {"32", "i386"},
    {"64", "x64"},
    {"i386", "i386"},
    {"x64", "x64"},
}};

// Both forms are needed, since a name ending in "Vekscript.exe" does not end in "Vekscript".
constexpr std::array<std::string_view, 2> kScriptSuffixes = {"Vekscript.exe", "Vekscript"};

std::string archText(std::string_view value) { return std::string(value.substr(0, kFeArchLimit)); }

/// A first character of VEK_ARCH that is dropped: the separator of "/x64", or
/// a blank (" x64"). Any other first character is part of the name ("x64").
/// A blank is no separator: one after the first character stays in the name.
bool isDroppedLead(char c) { return is_path_separator(c) || c == ' '; }

}  // namespace

FeOptions parse_fe_options(int argc, char **argv, const char *vekArch) {
  FeOptions options;
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    options.action = FeAction::Usage;
    return options;
  }
  if (argc > 1 && std::strcmp(argv[1], "--arch") == 0) {
    options.cmdarg = 3;
    if (argc == 2) {
      options.action = FeAction::Usage;
      return options;
    }
    // The cut cannot turn a long value into a known one, as the known names have at most four
    // characters.
    std::string given = archText(argv[2]);
    auto known = std::find_if(kArchNames.begin(), kArchNames.end(),
                              [&](const auto &entry) { return entry.first == given; });
    if (known == kArchNames.end())
      options.action = FeAction::BadArch;
    else
      options.arch = known->second;
    return options;
  }
  // An empty VEK_ARCH has no separator to drop: it leaves the default.
  if (!vekArch || vekArch[0] == '\0')
    return options;
  std::string_view value = vekArch;
  if (isDroppedLead(value.front()))
    value.remove_prefix(1);
  options.arch = archText(value);
  // Searches the whole value, not the cut one: "/abcdefghijk/" is refused although the nine
  // characters kept, "abcdefghi", hold no separator.
  if (value.find_first_of("/\\") != std::string_view::npos || options.arch.empty() ||
      options.arch == "." || options.arch == "..")
    options.action = FeAction::BadVekArch;
  return options;
}

std::string fe_program_path(std::string_view home, std::string_view arch, bool script) {
  std::string path(home);
  path += "\\bin\\";
  path += arch;
  path += script ? "\\Vekscript.exe" : "\\Vek.exe";
  return path;
}

std::string arch_not_installed_message(std::string_view arch, std::string_view missing,
                                       const std::vector<std::string> &installed, bool script) {
  std::string message = "architecture " + std::string(arch) +
                        " is not installed in this home: " + std::string(missing) + " is missing\n";
  if (installed.empty()) {
    message += "no architecture folder of this home's bin holds ";
    message += script ? "Vekscript.exe" : "Vek.exe";
    message += "\n";
    return message;
  }
  message += "installed in this home:";
  for (std::size_t i = 0; i < installed.size(); ++i)
    message += (i ? ", " : " ") + installed[i];
  message += "\n";
  return message;
}

bool names_script_runner(std::string_view program) {
  return std::any_of(kScriptSuffixes.begin(), kScriptSuffixes.end(), [&](std::string_view suffix) {
    return ends_with_ignoring_case(program, suffix);
  });
}

Child fe_child(std::string_view home, std::string_view arch, bool script, int cmdarg, int argc,
               char **argv) {
  Child child;
  child.program = fe_program_path(home, arch, script);
  child.args = argument_list(cmdarg, argc, argv);
  // The bound covers the finished line, its outer closing quote included.
  child.bound = LineBound::WholeLine;
  // Keeps the outer quotes paired when there are no arguments: ""H\bin\x64\Vek.exe"".
  child.closeWithoutArgs = true;
  return child;
}
