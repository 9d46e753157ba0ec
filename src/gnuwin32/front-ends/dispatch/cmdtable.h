// The command table: how each command word becomes the start of a command line.
#ifndef VEK_FRONT_ENDS_CMDTABLE_H
#define VEK_FRONT_ENDS_CMDTABLE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "child_line.h"

/// What fills a template's %s places, in order.
enum class TemplateArg { Home, ArchDir };

struct CommandRow {
  std::string_view word;  ///< compared exactly, case included
  std::string_view format;
  std::array<TemplateArg, 3> args;  ///< one for each %s of format, in order
  std::string_view separator;       ///< before each passed-on argument
  ProgramSearch search;             ///< Installed, or PathOnly for a tool the system names
};

/// How many %s places format holds.
constexpr std::size_t template_places(std::string_view format) {
  std::size_t places = 0;
  for (auto at = format.find("%s"); at != std::string_view::npos; at = format.find("%s", at + 2))
    places++;
  return places;
}

inline constexpr std::string_view kNextArg = "nextArg";

// Sized by its rows. A new command word is one row here, one line of the usage
// list (vekcmdfn.cpp) and one help case of command_help_test, which holds the
// three against each other.
// clang-format off
inline constexpr auto kCommandTable = std::to_array<CommandRow>({
    {"INSTALL",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.install_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"REMOVE",
     "\"\"%s/%s/Vekterm.exe\" -f \"%s/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL "
     "--no-restore --no-echo --args",
     {TemplateArg::Home, TemplateArg::ArchDir, TemplateArg::Home}, " ", ProgramSearch::Installed},
    {"build",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.build_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"check",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.check_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Vekprof",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekprof() VEK_DEFAULT_PACKAGES=utils "
     "LC_COLLATE=C --vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"texify",
     "\"texify.exe -I \"%s/share/texmf/tex/latex\" -I \"%s/share/texmf/bibtex/bst\"",
     {TemplateArg::Home, TemplateArg::Home}, " ", ProgramSearch::PathOnly},
    {"SHLIB",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.SHLIB() VEK_DEFAULT_PACKAGES=NULL --no-restore "
     "--no-echo --no-site-file --no-init-file --args",
     {TemplateArg::Home, TemplateArg::ArchDir}, " ", ProgramSearch::Installed},
    {"Vekdiff",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdiff() VEK_DEFAULT_PACKAGES=NULL --vanilla "
     "--no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Vekdconv",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Vekd2txt",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args nextArg-tnextArgtxt",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Vekd2pdf",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::..Vekd2pdf() VEK_DEFAULT_PACKAGES= LC_ALL=C "
     "--vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Xanweave",
     "\"\"%s/%s/Vekterm.exe\" --no-restore --no-echo -e utils:::.Xanweave() --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"Xantangle",
     "\"\"%s/%s/Vekterm.exe\" --vanilla --no-echo -e utils:::.Xantangle() --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, kNextArg, ProgramSearch::Installed},
    {"config", "\"sh \"%s/bin/config.sh\"", {TemplateArg::Home}, " ", ProgramSearch::PathOnly},
    {"open", "\"\"%s/%s/open.exe\"", {TemplateArg::Home, TemplateArg::ArchDir}, " ", ProgramSearch::Installed},
});
// clang-format on

// Every place of a row has its filler: a row that needs more does not compile.
static_assert([] {
  for (const auto &row : kCommandTable)
    if (template_places(row.format) > row.args.size())
      return false;
  return true;
}());

/// The start of a command's line, before its arguments.
struct CommandStart {
  std::string text;
  std::string_view separator;
  /// The row's search; for the fallback PathOnly after "sh " or "perl ", else
  /// CommandWord (the word itself, found in the interpreter's order).
  ProgramSearch search;
};

/// The row of kCommandTable for word, or nullptr when the word takes the fallback.
const CommandRow *find_command(std::string_view word);

/// The start for word: its row's template with home and the architecture
/// directory filled in, or the fallback ("sh " before a word ending in ".sh",
/// "perl " before one ending in ".pl", else the word alone, after one double
/// quote and unquoted itself).
CommandStart command_start(std::string_view word, std::string_view home);

#endif
