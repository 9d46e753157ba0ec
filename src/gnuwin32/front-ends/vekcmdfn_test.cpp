// Vek and Vekcmd as users run them, in installed trees.
#include <gtest/gtest.h>

#include "process.h"
#include "record.h"
#include "text.h"
#include "trees.h"

namespace {

// Spelled out by hand so that the test pins the exact text, blanks included. A change to the
// dispatcher's list of commands must be repeated here, or each comparison below fails.
const char kCommandList[] =
    "where 'command' is one of:\n"
    "  INSTALL  Install add-on packages\n"
    "  REMOVE   Remove add-on packages\n"
    "  SHLIB    Make a DLL for use with dynload\n"
    "  BATCH    Run Vek in batch mode\n"
    "  build    Build add-on packages\n"
    "  check    Check add-on packages\n"
    "  Vekprof    Post process Vek profiling files\n"
    "  Vekdconv   Convert Vekd format to various other formats\n"
    "  Vekdiff    difference Vek output files\n"
    "  Vekd2pdf   Convert Vekd format to PDF\n"
    "  Vekd2txt   Convert Vekd format to pretty text\n"
    "  Xantangle   Extract Xan/Vek code from vignette\n"
    "  Xanweave    Process vignette documentation\n"
    "  config   Obtain configuration information about Vek\n"
    "  open     Open a file via Windows file associations\n"
    "  texify   Process a latex file\n";

// Joins the two parts the dispatcher writes: printUsage gives the first line, vekcmdusage the list
// and the closing hint. The name stands in both.
std::string usage(const std::string &name) {
  return "Usage: " + name + " command args\n\n" + kCommandList + "\nUse\n  " + name +
         " command --help\nfor usage information for each command.\n\n";
}

std::wstring installed(Home home, const wchar_t *program) {
  return tree_home(home) + L"\\bin\\x64\\" + program;
}

/// A copy of an installed tree whose Vekterm is the recording program.
struct RecordingTree {
  std::wstring home;
  std::wstring record;
  explicit RecordingTree(const std::wstring &name) {
    home = scratch_dir(L"\\" + name);
    copy_tree(tree_home(Home::Plain), home);
    copy_file(recorder_exe(), home + L"\\bin\\x64\\Vekterm.exe");
    record = home + L"\\record.txt";
  }
  std::wstring program(const wchar_t *name) const { return home + L"\\bin\\x64\\" + name; }
  RunOptions options(const std::wstring &status = L"0") const {
    RunOptions o;
    o.env = {{L"VEK_RECORD", record}, {L"VEK_RECORD_STATUS", status}};
    return o;
  }
  std::vector<Record> records() const { return read_records(record); }
};

// The name in the text follows the program: Vekcmd.exe matches a known suffix and is shown as
// "Vekcmd", while Vek.exe does not and is shown as "Vek CMD".
TEST(Usage, TextsAndInvocationNames) {
  RunResult vekcmd = run(installed(Home::Plain, L"Vekcmd.exe"), {});
  EXPECT_EQ(vekcmd.status, 0u);
  EXPECT_EQ(vekcmd.err, usage("Vekcmd"));
  // The usage goes to standard error, so standard output stays empty even though the status is 0.
  EXPECT_EQ(vekcmd.out, "");

  // Vekcmd passes 1 as the command index, so a lone help word is at that index and prints the same
  // usage as no argument at all.
  EXPECT_EQ(run(installed(Home::Plain, L"Vekcmd.exe"), {"--help"}).err, usage("Vekcmd"));
  EXPECT_EQ(run(installed(Home::Plain, L"Vekcmd.exe"), {"-h"}).err, usage("Vekcmd"));
  EXPECT_EQ(run(installed(Home::Plain, L"Vek.exe"), {"CMD"}).err, usage("Vek CMD"));
  // Here argc is 3 and the command index 2; above 1, a help word gives the usage and not the
  // front-end's help.
  EXPECT_EQ(run(installed(Home::Plain, L"Vek.exe"), {"CMD", "--help"}).err, usage("Vek CMD"));
}

}  // namespace
