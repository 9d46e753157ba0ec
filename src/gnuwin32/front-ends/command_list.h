// The list of command words that the dispatcher's usage text shows: the one
// source of that text, for the dispatcher and its tests. A word added to the
// command table (dispatch/cmdtable.h) gets its line here; command_help_test
// fails while the two disagree.
#ifndef VEK_FRONT_ENDS_COMMAND_LIST_H
#define VEK_FRONT_ENDS_COMMAND_LIST_H

#include <array>
#include <string>
#include <string_view>

/// The list's lines, its head first, each with its line feed.
inline constexpr auto kCommandList = std::to_array<std::string_view>({
    "where 'command' is one of:\n",
    "  INSTALL  Install add-on packages\n",
    "  REMOVE   Remove add-on packages\n",
    "  SHLIB    Make a DLL for use with dynload\n",
    "  BATCH    Run Vek in batch mode\n",
    "  build    Build add-on packages\n",
    "  check    Check add-on packages\n",
    "  Vekprof    Post process Vek profiling files\n",
    "  Vekdconv   Convert Vekd format to various other formats\n",
    "  Vekdiff    difference Vek output files\n",
    "  Vekd2pdf   Convert Vekd format to PDF\n",
    "  Vekd2txt   Convert Vekd format to pretty text\n",
    "  Xantangle   Extract Xan/Vek code from vignette\n",
    "  Xanweave    Process vignette documentation\n",
    "  config   Obtain configuration information about Vek\n",
    "  open     Open a file via Windows file associations\n",
    "  texify   Process a latex file\n",
});

/// The list as one text, as vekcmdusage writes it.
inline std::string command_list_text() {
  std::string text;
  for (auto line : kCommandList)
    text += line;
  return text;
}

#endif
