// The job that ties a launcher's children to the launcher's life.
#ifndef VEK_FRONT_ENDS_JOB_OBJECT_H
#define VEK_FRONT_ENDS_JOB_OBJECT_H

#include <windows.h>

/// This process's one child job, made on first use and never closed by hand:
/// it ends its processes when the launcher's last handle to it closes, that is
/// when the launcher ends in any way, killed included. Only a process put into
/// it belongs to it; what that process starts breaks away silently. Null when
/// the job cannot be made.
HANDLE child_job();

/// Puts process (created suspended) into the child job. False when the job
/// cannot be made or the process not assigned (an outer job that forbids it):
/// the child then runs without it.
bool place_in_child_job(HANDLE process);

#endif
