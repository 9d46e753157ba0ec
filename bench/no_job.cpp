// For the benchmark only: the launchers built with this file in front of the
// dispatcher library start their children without the child job, so that the
// job's cost can be measured against them.
#include "job_object.h"

HANDLE child_job() { return nullptr; }

bool place_in_child_job(HANDLE) { return false; }
