// The outside tools that the launchers name themselves (sh, perl, texify,
// winpty): what each is and where a user gets it, for the report when PATH
// does not hold it.
#ifndef VEK_FRONT_ENDS_TOOL_PROVIDER_H
#define VEK_FRONT_ENDS_TOOL_PROVIDER_H

#include <string>
#include <string_view>

struct ToolProvider {
  std::string_view tool;  ///< its name as the launchers look for it, without ".exe"
  std::string_view what;  ///< what it is and what provides it
  std::string_view file;  ///< the file that a folder of PATH must hold
};

/// The entry for program (compared without a final ".exe" and without regard
/// to case), or nullptr for a program that is no such tool.
const ToolProvider *tool_provider(std::string_view program);

/// The report, line ends included, for a tool that the absolute folders of
/// PATH do not hold: what was missing and where it was looked for, then, for
/// a known tool, what provides it.
std::string tool_not_found_message(std::string_view program);

#endif
