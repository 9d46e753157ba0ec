// Batch mode: Vekterm started directly, its standard output and standard error
// redirected into the output file.
#include "batch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "batch_input.h"
#include "batch_options.h"
#include "child_line.h"
#include "child_route.h"
#include "commands.h"
#include "exit_status.h"
#include "file_identity.h"
#include "layout.h"
#include "owned_home.h"
#include "unique_handle.h"
#include "vekversion.h"

namespace {

constexpr const char *kReportAddress = kVekReportAddress;

void printHelp(const char *name) {
  std::fprintf(stderr, "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s\n", "Usage: ", name,
               " BATCH [options] infile [outfile]\n\n",
               "Run Vek non-interactively with input from infile and place output (stdout\n",
               "and stderr) to another file.  If not given, the name of the output file\n",
               "is the one of the input file, with a possible '.Vek' extension stripped,\n",
               "and '.Vekout' appended.\n\n",
               "Options:\n  -h, --help\t\tprint short help message and exit\n",
               "  -v, --version\t\tprint version info and exit\n",
               "  --no-timing\t\tdo not report the timings\n",
               "  --\t\t\tend processing of options\n\n",
               "Further arguments starting with a '-' are considered as options as long\n",
               "as '--' was not encountered, and are passed on to the Vek process, which\n",
               "by default is started with '--restore --save'.\n\n",
               (std::string("Report bugs at <") + kReportAddress + ">.").c_str());
}

void printVersion(const char *name) {
  std::fprintf(stderr, "%s BATCH of Vek %s.%s %s (%s-%s-%s r%d)\n%s\n", name, kVekMajor, kVekMinor,
               kVekStatus, kVekYear, kVekMonth, kVekDay, kVekRevision,
               "Runs a Vek script without interaction, output and errors to one file.");
}

/// The output file of one run: opened without cutting it, so that it keeps
/// its content when the child cannot start, and cut to nothing only once the
/// child exists (by the start, StartIo::emptiedWhenCreated); removed again when
/// this run created it and nothing started.
class OutputFile {
 public:
  explicit OutputFile(std::string name) : name_(std::move(name)) {}
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  /// Opens it for the child, inheritable, and makes it this process's standard
  /// output and error, which the child takes; kBatchNoOutput after the
  /// message on failure.
  std::optional<int> open() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_.reset(CreateFileA(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, OPEN_ALWAYS,
                              0, nullptr));
    if (!is_open(handle_)) {
      std::fputs("unable to open output file\n", stderr);
      return kBatchNoOutput;
    }
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    // This process's own messages still go through the C runtime's original ones.
    SetStdHandle(STD_OUTPUT_HANDLE, handle_.get());
    SetStdHandle(STD_ERROR_HANDLE, handle_.get());
    return std::nullopt;
  }

  HANDLE handle() const { return handle_.get(); }

  /// The child could not start (for reason): an earlier file keeps its
  /// content, a new one goes.
  int childFailed(const std::string &reason) {
    handle_.reset();
    if (created_)
      DeleteFileA(name_.c_str());
    std::fprintf(stderr, "unable to run Vekterm.exe: %s\n", reason.c_str());
    return kBatchNotStarted;
  }

 private:
  std::string name_;
  UniqueHandle handle_;
  bool created_ = false;
};

/// True when both names lead to one file, however they are spelled.
bool sameFile(const std::string &a, const std::string &b) {
  std::optional<FileIdentity> first = file_identity(a.c_str());
  return first && first == file_identity(b.c_str());
}

int runRequest(const BatchRequest &request, OwnedHome home) {
  // No file name can hold one, and between the quotes of the line it would end
  // the name and let the rest pass as options of the engine.
  if (request.infile.find('"') != std::string::npos) {
    home.reset();
    std::fputs("the input file name holds a double quote, which no file name can\n", stderr);
    return kBatchNoInput;
  }
  Child vekterm;
  vekterm.program = std::string(home.get()) + "/" + kArchDir + "/Vekterm.exe";
  // Quoted as every passed-on argument, so that a trailing backslash ("adir\")
  // cannot take the closing quote and the options after it into the name.
  vekterm.fixed = " -f " + quoted_argument(request.infile) + " --restore --save" + request.extra;
  vekterm.bound = LineBound::ProgramAndFixedText;
  vekterm.interpreterForm = false;
  home.reset();
  StartPlan plan = plan_child(vekterm);
  if (refused_for_bound(plan))
    return stop_before_start(plan).value_or(kLineTooLong);
  if (std::optional<int> refused = refuse_unreadable_input(request.infile, request.outfile))
    return *refused;
  if (sameFile(request.infile, request.outfile)) {
    std::fprintf(stderr, "the output file %s is the input file itself: nothing was run\n",
                 request.outfile.c_str());
    return kBatchNoOutput;
  }
  if (request.timing)
    putenv(const_cast<char *>("VEK_BATCH=1234"));
  if (std::optional<int> status = stop_before_start(plan))
    return *status;  // a dry run does not touch the output file
  OutputFile output(request.outfile);
  if (std::optional<int> status = output.open())
    return *status;
  StartIo io;
  io.showDefault = true;
  io.emptiedWhenCreated = output.handle();
  std::string failure;
  io.failure = &failure;
  int status = execute(plan, io);
  return failure.empty() ? status : output.childFailed(failure);
}

}  // namespace

int run_batch(int cmdarg, int argc, char **argv, const char *name, OwnedHome home) {
  try {
    BatchRequest request = parse_batch(cmdarg, argc, argv, std::getenv("VEK_BATCH_OPTIONS"));
    switch (request.action) {
      case BatchRequest::Action::Help:
        printHelp(name);
        break;
      case BatchRequest::Action::Version:
        printVersion(name);
        break;
      case BatchRequest::Action::Fail:
        std::fputs(request.message, stderr);
        break;
      case BatchRequest::Action::Run:
        return runRequest(request, std::move(home));
    }
    return request.status;
  } catch (const std::bad_alloc &) {
    Vek_Suicide("Allocation error");
  }
}
