// The launchers' refusal of a command line that UTF-8 cannot carry whole.
#ifndef VEK_FRONT_ENDS_WIDE_ARGS_CHECK_H
#define VEK_FRONT_ENDS_WIDE_ARGS_CHECK_H

#include <optional>

/// When an argument of the process's command line holds a lone UTF-16
/// surrogate (the runtime hands it on as U+FFFD, which may name another
/// file): writes a message naming the argument's position and gives
/// kArgumentRefused, the status the entry ends with. std::nullopt when there
/// is none.
[[nodiscard]] std::optional<int> refuse_unpassable_arguments();

#endif
