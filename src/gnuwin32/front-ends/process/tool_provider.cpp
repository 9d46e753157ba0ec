/*
 * Looks a program name up in a fixed table of outside tools and builds the report for one that
 * PATH does not hold. The first line of the report has the same form for every program; a second
 * follows only when the lookup finds a row. The rows are constants, so a returned pointer stays
 * valid for the whole run.
 */
#include "tool_provider.h"

#include <array>

#include "ascii_case.h"

namespace {

constexpr auto kTools = std::to_array<ToolProvider>({
    {"sh", "a POSIX shell, such as the one of MSYS2 (in its usr\\bin folder)", "sh.exe"},
    {"perl", "a Perl, such as Strawberry Perl or the one of MSYS2", "perl.exe"},
    {"texify", "the LaTeX driver of a TeX distribution, such as MiKTeX", "texify.exe"},
    {"winpty", "the console bridge of MSYS2 and Git for Windows", "winpty.exe"},
});

std::string_view withoutExe(std::string_view program) {
  // Takes off one ".exe" at most: "SH.EXE" leaves "SH", and ".exe" leaves an empty name, which
  // matches no row.
  if (ends_with_ignoring_case(program, ".exe"))
    program.remove_suffix(4);
  return program;
}

}  // namespace

const ToolProvider *tool_provider(std::string_view program) {
  std::string_view name = withoutExe(program);
  for (const auto &tool : kTools)
    if (equals_ignoring_case(name, tool.tool))
      return &tool;
  return nullptr;
}

std::string tool_not_found_message(std::string_view program) {
  std::string message = "unable to run \"" + std::string(program) +
                        "\": not found in the absolute folders of PATH (tools are never "
                        "taken from the current folder or a relative entry such as \".\")\n";
  if (const ToolProvider *tool = tool_provider(program)) {
    message += std::string(tool->tool) + " is " + std::string(tool->what) +
               ": put the folder that holds " + std::string(tool->file) + " on PATH\n";
  }
  return message;
}
