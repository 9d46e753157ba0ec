/*
 * Looks up the help text of a package entry in a table fixed at compile time, and decides whether
 * a run's script arguments ask for help. The two functions do not call each other: a caller that
 * wants both conditions combines them. Neither changes any state, so they may be called in any
 * order.
 */
#include "entries.h"

#include <array>

namespace {

struct Entry {
  std::string_view call;   ///< PKG:::.NAME as the command table writes it
  std::string_view usage;  ///< the usage line
  std::string_view what;   ///< what the command does
};

// One row per engine expression of the command table. Vekd2txt calls
// tools:::.Vekdconv with "-t txt" in front of its arguments.
constexpr auto kEntries = std::to_array<Entry>({
    {"tools:::.install_packages", "Usage: Vek CMD INSTALL [options] pkgs",
     "Install add-on packages."},
    {"tools:::.build_packages", "Usage: Vek CMD build [options] pkgdirs", "Build add-on packages."},
    {"tools:::.check_packages", "Usage: Vek CMD check [options] pkgs", "Check add-on packages."},
    {"tools:::.Vekprof", "Usage: Vek CMD Vekprof [options] [file]",
     "Post process Vek profiling files."},
    {"tools:::.SHLIB", "Usage: Vek CMD SHLIB [options] files", "Make a DLL for use with dynload."},
    {"tools:::.Vekdiff", "Usage: Vek CMD Vekdiff [options] FROM-FILE TO-FILE",
     "Difference Vek output files."},
    {"tools:::.Vekdconv", "Usage: Vek CMD Vekdconv [options] FILE",
     "Convert Vekd format to various other formats (Vekd2txt: to pretty text)."},
    {"tools:::..Vekd2pdf", "Usage: Vek CMD Vekd2pdf [options] files",
     "Convert Vekd format to PDF."},
    {"utils:::.Xanweave", "Usage: Vek CMD Xanweave [options] file",
     "Process vignette documentation."},
    {"utils:::.Xantangle", "Usage: Vek CMD Xantangle [options] file",
     "Extract Xan/Vek code from vignette."},
});

constexpr std::string_view kNextArg = "nextArg";
constexpr std::string_view kStandInNote =
    "(The stand-in engine of this repository only reports the call.)";

bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

}  // namespace

// The match is exact over the whole name: the caller must have cut off the "()" and kept the one
// or two dots, so "tools:::.Vekd2pdf" does not find the row of "tools:::..Vekd2pdf".
std::optional<std::string> entry_usage(std::string_view entry) {
  for (const auto &row : kEntries)
    if (row.call == entry)
      return std::string(row.usage) + "\n\n" + std::string(row.what) + "\n" +
             std::string(kStandInNote) + "\n";
  return std::nullopt;
}

bool asks_for_help(const std::vector<std::string> &script_args) {
  for (std::string_view arg : script_args) {
    if (isHelpWord(arg))
      return true;
    // Tests the piece in front of each marker. "nextArgxnextArg-h" first gives at == 0, an empty
    // piece that is skipped, then "x", and leaves "-h" for the test after the loop.
    for (auto at = arg.find(kNextArg); at != std::string_view::npos; at = arg.find(kNextArg)) {
      if (at > 0 && isHelpWord(arg.substr(0, at)))
        return true;
      // Drops the piece together with its marker, so the view shrinks each round and the loop
      // ends.
      arg.remove_prefix(at + kNextArg.size());
    }
    // The last piece has no marker behind it, so the loop never tests it.
    if (isHelpWord(arg))
      return true;
  }
  return false;
}
