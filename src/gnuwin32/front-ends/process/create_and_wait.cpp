#include "create_and_wait.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "child_trace.h"
#include "console_events.h"
#include "job_object.h"
#include "system_error_text.h"
#include "unique_handle.h"
#include "utf16.h"

namespace {

/// An attribute list that creates a child inside job; empty (get() is null)
/// where the system does not know the attribute (before Windows 10).
class JobAttribute {
 public:
  explicit JobAttribute(HANDLE *job) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
      return;
    list_ = list;
    usable_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, job, sizeof *job,
                                        nullptr, nullptr);
  }
  JobAttribute(const JobAttribute &) = delete;
  JobAttribute &operator=(const JobAttribute &) = delete;
  ~JobAttribute() {
    if (list_)
      DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return usable_ ? list_ : nullptr; }

 private:
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool usable_ = false;
};

STARTUPINFOA startupFor(const StartIo &io) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (io.showDefault) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWDEFAULT;
  }
  if (io.output) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = startup.hStdError = io.output;
  }
  return startup;
}

/// Creates the child suspended and inside the job, so that no moment exists in
/// which this process could be killed and leave behind a child outside it (it
/// would stay suspended for ever, holding this process's pipes and files).
/// Where the system refuses (no such attribute, or an outer job that forbids
/// it), the child is created suspended and then put into the job; where that
/// fails too, it runs without the job. False, with the error, when it cannot
/// be created at all.
bool createInJob(const std::string &program, std::string &line, const StartIo &io,
                 PROCESS_INFORMATION &process, DWORD &error) {
  STARTUPINFOA startup = startupFor(io);
  HANDLE job = child_job();
  if (job) {
    JobAttribute inJob(&job);
    if (inJob.get()) {
      STARTUPINFOEXA extended{};
      extended.StartupInfo = startup;
      extended.StartupInfo.cb = sizeof extended;
      extended.lpAttributeList = inJob.get();
      if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                         &extended.StartupInfo, &process))
        return true;
    }
  }
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &process)) {
    error = GetLastError();
    return false;
  }
  if (!place_in_child_job(process.hProcess))
    trace_line("the job could not be made or joined: the child runs without it");
  return true;
}

int notStarted(const std::string &program, const std::string &reason, const StartIo &io) {
  if (io.failure) {
    *io.failure = reason;
    return kRunNotStarted;
  }
  std::fprintf(stderr, "unable to run \"%s\": %s\n", program.c_str(), reason.c_str());
  return kRunNotStarted;
}

/// The reason a program cannot be started from its path, when the path is
/// longer than the system takes for a program (which says "not found").
std::optional<std::string> pathTooLong(const std::string &program) {
  std::size_t units = utf16_length(program);
  if (units < MAX_PATH)
    return std::nullopt;
  return "its path is " + std::to_string(units) +
         " characters long, and the system starts programs only from paths of at most " +
         std::to_string(MAX_PATH - 1);
}

}  // namespace

std::string system_reason(DWORD error) { return system_error_text(error, "the program"); }

int pwait(HANDLE process) {
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "unable to wait for the child: %s\n",
                 system_reason(GetLastError()).c_str());
    return kChildWaitFailed;
  }
  DWORD status = 0;
  if (!GetExitCodeProcess(process, &status)) {
    std::fprintf(stderr, "unable to read the child's exit status: %s\n",
                 system_reason(GetLastError()).c_str());
    return kChildStatusUnknown;
  }
  return static_cast<int>(status);
}

namespace {

/// The child exists and has not run yet: its output file is cut now, when
/// asked, so that an earlier file is kept whole if the start fails.
void emptyOutput(const StartIo &io) {
  if (!io.emptiedWhenCreated)
    return;
  SetFilePointer(io.emptiedWhenCreated, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(io.emptiedWhenCreated);
}

}  // namespace

int resume_and_wait(HANDLE process, HANDLE thread, const std::string &program, const StartIo &io) {
  if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
    DWORD error = GetLastError();
    // Never run, never to run: nothing may be left holding our pipes.
    TerminateProcess(process, static_cast<UINT>(kRunNotStarted));
    return notStarted(program, "it could not be let run: " + system_reason(error), io);
  }
  return pwait(process);
}

int start_program(const std::string &program, std::string line, const StartIo &io) {
  if (std::optional<std::string> reason = pathTooLong(program))
    return notStarted(program, *reason, io);
  // What this process wrote so far must come before what the child writes.
  std::fflush(stdout);
  std::fflush(stderr);
  PROCESS_INFORMATION created{};
  DWORD error = 0;
  if (!createInJob(program, line, io, created, error))
    return notStarted(program, system_reason(error), io);
  UniqueHandle child(created.hProcess);
  UniqueHandle thread(created.hThread);
  if (io.leaveConsole)
    leave_console_to_child(child.get());
  emptyOutput(io);
  return resume_and_wait(child.get(), thread.get(), program, io);
}
