#include "job_object.h"

namespace {

/// Made once; never closed by hand: the system closes it when this process
/// ends, and that is what ends the child.
HANDLE childJob() {
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);  // not inheritable: only we hold it
    if (!made)
      return HANDLE{};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
      CloseHandle(made);
      return HANDLE{};
    }
    return made;
  }();
  return job;
}

}  // namespace

bool place_in_child_job(HANDLE process) {
  HANDLE job = childJob();
  return job && AssignProcessToJobObject(job, process);
}
