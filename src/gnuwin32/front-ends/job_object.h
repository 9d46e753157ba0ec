// The job that ties a launcher's children to the launcher's life.
#ifndef VEK_FRONT_ENDS_JOB_OBJECT_H
#define VEK_FRONT_ENDS_JOB_OBJECT_H

#include <windows.h>

/// Puts process (created suspended) into this process's one child job, made on
/// first use: the job ends its processes when the launcher's last handle to it
/// closes, that is when the launcher ends in any way, killed included. Only the
/// process itself belongs to the job; what it starts breaks away silently.
/// False when the job cannot be made or the process not assigned (an outer job
/// that forbids it): the child then runs without it.
bool place_in_child_job(HANDLE process);

#endif
