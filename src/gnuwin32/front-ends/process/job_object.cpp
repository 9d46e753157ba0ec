/*
 * Creates one kill-on-close job when first needed and assigns processes to it, reporting failure
 * through the return value.
 */
#include "job_object.h"

HANDLE child_job() {
  // The initialiser runs once, so a failure is kept too: later calls return null without another
  // try.
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);  // not inheritable: only we hold it
    if (!made)
      return HANDLE{};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(made);
      return HANDLE{};
    }
    return made;
  }();
  return job;
}

bool place_in_child_job(HANDLE process) {
  HANDLE job = child_job();
  return job && AssignProcessToJobObject(job, process);
}
