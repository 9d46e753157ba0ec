// A command word's child: the command table's row (or the fallback) as a child
// description.
#ifndef VEK_FRONT_ENDS_COMMAND_CHILD_H
#define VEK_FRONT_ENDS_COMMAND_CHILD_H

#include <string>
#include <string_view>
#include <vector>

#include "child_line.h"

/// The child that runs word with args, home filled into its template. An
/// installation program is named by its path; sh, perl and texify are tools
/// looked for on PATH only; a word that takes the plain fallback is a program
/// the user named.
Child command_child(std::string_view word, std::string_view home, std::vector<std::string> args);

#endif
