// What the entry of Vek reads from its command line before the dispatcher runs.
#ifndef VEK_FRONT_ENDS_STARTUP_OPTIONS_H
#define VEK_FRONT_ENDS_STARTUP_OPTIONS_H

#include <string_view>
#include <vector>

/// Index of the command word for Vek: 1 for a lone leading "-h" or "--help"
/// (the front-end's help), the index after the first "CMD", else 0.
int find_cmdarg(int argc, char **argv);

/// The environment entries that the start-up options before "CMD" ask for, in
/// order ("--vanilla" standing for the other three). Each value is one carriage
/// return: an empty value would remove the variable instead.
std::vector<std::string_view> startup_entries(int cmdarg, char **argv);

#endif
