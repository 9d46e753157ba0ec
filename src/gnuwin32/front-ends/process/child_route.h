// The one place where the front-ends start a child: its plan made with what
// this machine says (start_plan.h), the plan traced, then carried out: started
// directly (in the child job) whenever it is a program file, and through the
// command interpreter (by its full path, in the job too) only for what only
// the interpreter can run.
#ifndef VEK_FRONT_ENDS_CHILD_ROUTE_H
#define VEK_FRONT_ENDS_CHILD_ROUTE_H

#include <optional>

#include "child_line.h"
#include "start_io.h"
#include "start_plan.h"

/// What this machine says for a plan: its files, full paths and current-folder
/// rule, PATH and PATHEXT read wide, COMSPEC, the system folder, the
/// interpreter's registry settings (read only when asked), whether it is Wine.
SystemView windows_system_view();

/// plan_start(child, windows_system_view()).
StartPlan plan_child(const Child &child);

/// Writes the trace of plan (when VEK_FE_DEBUG or VEK_FE_DRYRUN is on; not for
/// a line refused for its bound, which was never built), then decides whether
/// it stops here: a refused plan after its report, with its status; in a dry
/// run, 0. std::nullopt when the plan goes on (a plan that found nothing too,
/// which its caller reports).
std::optional<int> stop_before_start(const StartPlan &plan);

/// Carries plan out: creates its file with its command line inside the child
/// job, as io asks, waits and returns the child's exit code unchanged. A plan
/// that starts nothing (NotFound, Refused) has its report written and its
/// status returned.
int execute(const StartPlan &plan, const StartIo &io = {});

/// Plans child, traces the plan and carries it out: stop_before_start, a plan
/// that found nothing reported with its status, else execute.
int start_child(const Child &child, const StartIo &io = {});

#endif
