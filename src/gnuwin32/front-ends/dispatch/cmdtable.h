// The command table: how each command word becomes the start of a command line.
#ifndef VEK_FRONT_ENDS_CMDTABLE_H
#define VEK_FRONT_ENDS_CMDTABLE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "program_kind.h"

/// What fills a template's %s places, in order.
enum class TemplateArg { Home, ArchDir };

struct CommandRow {
  std::string_view word;  ///< compared exactly, case included
  std::string_view format;
  std::array<TemplateArg, 3> args;
  std::size_t argCount;
  std::string_view separator;  ///< before each passed-on argument
  ProgramKind kind;
};

inline constexpr std::string_view kNextArg = "nextArg";

// Sized by its rows. A new command word is one row here, one line of the usage
// list (vekcmdfn.cpp) and one help case of command_help_test, which holds the
// three against each other.
inline constexpr auto kCommandTable = std::to_array<CommandRow>({
    {"INSTALL",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.install_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"REMOVE",
     "\"\"%s/%s/Vekterm.exe\" -f \"%s/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL "
     "--no-restore --no-echo --args",
     {TemplateArg::Home, TemplateArg::ArchDir, TemplateArg::Home}, 3, " ", ProgramKind::Installed},
    {"build",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.build_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"check",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.check_packages() VEK_DEFAULT_PACKAGES= "
     "LC_COLLATE=C --no-restore --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Vekprof",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekprof() VEK_DEFAULT_PACKAGES=utils "
     "LC_COLLATE=C --vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"texify",
     "\"texify.exe -I \"%s/share/texmf/tex/latex\" -I \"%s/share/texmf/bibtex/bst\"",
     {TemplateArg::Home, TemplateArg::Home}, 2, " ", ProgramKind::Named},
    {"SHLIB",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.SHLIB() VEK_DEFAULT_PACKAGES=NULL --no-restore "
     "--no-echo --no-site-file --no-init-file --args",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, " ", ProgramKind::Installed},
    {"Vekdiff",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdiff() VEK_DEFAULT_PACKAGES=NULL --vanilla "
     "--no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Vekdconv",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Vekd2txt",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C "
     "--vanilla --no-echo --args nextArg-tnextArgtxt",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Vekd2pdf",
     "\"\"%s/%s/Vekterm.exe\" -e tools:::..Vekd2pdf() VEK_DEFAULT_PACKAGES= LC_ALL=C "
     "--vanilla --no-echo --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Xanweave",
     "\"\"%s/%s/Vekterm.exe\" --no-restore --no-echo -e utils:::.Xanweave() --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"Xantangle",
     "\"\"%s/%s/Vekterm.exe\" --vanilla --no-echo -e utils:::.Xantangle() --args ",
     {TemplateArg::Home, TemplateArg::ArchDir}, 2, kNextArg, ProgramKind::Installed},
    {"config", "\"sh \"%s/bin/config.sh\"", {TemplateArg::Home}, 1, " ", ProgramKind::Named},
    {"open", "\"\"%s/%s/open.exe\"", {TemplateArg::Home, TemplateArg::ArchDir}, 2, " ", ProgramKind::Installed},
});

/// The start of a command's line, before its arguments.
struct CommandStart {
  std::string text;
  std::string_view separator;
  ProgramKind kind;
};

/// The row of kCommandTable for word, or nullptr when the word takes the fallback.
const CommandRow *find_command(std::string_view word);

/// The start for word: its row's template with home and the architecture
/// directory filled in, or the fallback ("sh " before a word ending in ".sh",
/// "perl " before one ending in ".pl", else the word alone, after one double
/// quote and unquoted itself).
CommandStart command_start(std::string_view word, std::string_view home);

#endif
