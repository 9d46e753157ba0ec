// The command table: how each command word becomes the start of its child's
// command line, and what the usage list says of it.
#ifndef VEK_FRONT_ENDS_CMDTABLE_H
#define VEK_FRONT_ENDS_CMDTABLE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "child_line.h"

/// A command word's row: how it becomes the start of its child's line, and
/// its line in the usage list.
struct CommandRow {
  std::string_view word;  ///< compared exactly, case included
  /// Installed: the program's file in the architecture folder, written as the
  /// home, "/", the architecture folder, "/" and this, between quotes;
  /// PathOnly: the tool's name, as written, looked for on PATH only.
  std::string_view program;
  /// What follows the program, as written; each %s stands for the home.
  std::string_view fixed;
  std::string_view separator;  ///< before each passed-on argument
  ProgramSearch search;        ///< Installed, or PathOnly for a tool the system names
  /// What the usage list shows after the word, its leading blanks aligning it
  /// as the list always has.
  std::string_view summary;
};

inline constexpr std::string_view kNextArg = "nextArg";

// How a new command word is added: docs/DEVELOPING.md, "Adding a command word".
// The rows stand in the order of the usage list.
// clang-format off
inline constexpr auto kCommandTable = std::to_array<CommandRow>({
    {"INSTALL", "Vekterm.exe",
     " -e tools:::.install_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C --no-restore --no-echo "
     "--args ",
     kNextArg, ProgramSearch::Installed, "  Install add-on packages"},
    {"REMOVE", "Vekterm.exe",
     " -f \"%s/share/Vek/REMOVE.Vek\" VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --args",
     " ", ProgramSearch::Installed, "   Remove add-on packages"},
    {"SHLIB", "Vekterm.exe",
     " -e tools:::.SHLIB() VEK_DEFAULT_PACKAGES=NULL --no-restore --no-echo --no-site-file "
     "--no-init-file --args",
     " ", ProgramSearch::Installed, "    Make a DLL for use with dynload"},
    {"build", "Vekterm.exe",
     " -e tools:::.build_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C --no-restore --no-echo "
     "--args ",
     kNextArg, ProgramSearch::Installed, "    Build add-on packages"},
    {"check", "Vekterm.exe",
     " -e tools:::.check_packages() VEK_DEFAULT_PACKAGES= LC_COLLATE=C --no-restore --no-echo "
     "--args ",
     kNextArg, ProgramSearch::Installed, "    Check add-on packages"},
    {"Vekprof", "Vekterm.exe",
     " -e tools:::.Vekprof() VEK_DEFAULT_PACKAGES=utils LC_COLLATE=C --vanilla --no-echo --args ",
     kNextArg, ProgramSearch::Installed, "    Post process Vek profiling files"},
    {"Vekdconv", "Vekterm.exe",
     " -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C --vanilla --no-echo --args ",
     kNextArg, ProgramSearch::Installed, "   Convert Vekd format to various other formats"},
    {"Vekdiff", "Vekterm.exe",
     " -e tools:::.Vekdiff() VEK_DEFAULT_PACKAGES=NULL --vanilla --no-echo --args ",
     kNextArg, ProgramSearch::Installed, "    difference Vek output files"},
    {"Vekd2pdf", "Vekterm.exe",
     " -e tools:::..Vekd2pdf() VEK_DEFAULT_PACKAGES= LC_ALL=C --vanilla --no-echo --args ",
     kNextArg, ProgramSearch::Installed, "   Convert Vekd format to PDF"},
    {"Vekd2txt", "Vekterm.exe",
     " -e tools:::.Vekdconv() VEK_DEFAULT_PACKAGES= LC_COLLATE=C --vanilla --no-echo --args "
     "nextArg-tnextArgtxt",
     kNextArg, ProgramSearch::Installed, "   Convert Vekd format to pretty text"},
    {"Xantangle", "Vekterm.exe", " --vanilla --no-echo -e utils:::.Xantangle() --args ",
     kNextArg, ProgramSearch::Installed, "   Extract Xan/Vek code from vignette"},
    {"Xanweave", "Vekterm.exe", " --no-restore --no-echo -e utils:::.Xanweave() --args ",
     kNextArg, ProgramSearch::Installed, "    Process vignette documentation"},
    {"config", "sh", " \"%s/bin/config.sh\"",
     " ", ProgramSearch::PathOnly, "   Obtain configuration information about Vek"},
    {"open", "open.exe", "",
     " ", ProgramSearch::Installed, "     Open a file via Windows file associations"},
    {"texify", "texify.exe", " -I \"%s/share/texmf/tex/latex\" -I \"%s/share/texmf/bibtex/bst\"",
     " ", ProgramSearch::PathOnly, "   Process a latex file"},
});
// clang-format on

/// The dispatcher's own word, which no row starts (batch mode, batch.h), and
/// the row of the table after which the usage list shows it.
inline constexpr std::string_view kBatchWord = "BATCH";
inline constexpr std::string_view kBatchSummary = "    Run Vek in batch mode";
inline constexpr std::string_view kBatchListedAfter = "SHLIB";

/// The row of kCommandTable for word, or nullptr when the word takes the fallback.
const CommandRow *find_command(std::string_view word);

/// Every command word in the order of the usage list: the rows' words, and
/// BATCH in its place.
std::vector<std::string_view> command_words();

/// The usage list as vekcmdusage writes it: its head, then a line for each
/// command word (its summary), each with its line feed.
std::string command_list_text();

/// row's fixed text with home in each %s.
std::string filled_fixed_text(const CommandRow &row, std::string_view home);

#endif
