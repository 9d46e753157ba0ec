// Batch mode: Vekterm started directly, its standard output and standard error
// redirected into the output file.
#include "batch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "batch_options.h"
#include "cmdline.h"
#include "commands.h"
#include "layout.h"
#include "vekversion.h"
#include "runcmd.h"
#include "vekhome.h"

namespace {

constexpr const char *kReportAddress = kVekReportAddress;

// The format has one %s per argument, fifteen in all, so a piece added to or dropped from the text
// changes the format too. The temporary string with the report address lives until fprintf
// returns.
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

// The %d takes kVekRevision, which must therefore be an int; the other values are C strings.
void printVersion(const char *name) {
  std::fprintf(stderr, "%s BATCH of Vek %s.%s %s (%s-%s-%s r%d)\n%s\n", name, kVekMajor,
               kVekMinor, kVekStatus, kVekYear, kVekMonth, kVekDay,
               kVekRevision, "Runs a Vek script without interaction, output and errors to one file.");
}

/// Starts line with standard output and error in out and returns its exit code;
/// 3 after the message when it cannot start.
int startWithOutput(std::string line, HANDLE out, SECURITY_ATTRIBUTES *inherit) {
  // The child takes the standard handles that this process has when it starts;
  // this process's own messages still go through the C runtime's original ones.
  SetStdHandle(STD_OUTPUT_HANDLE, out);
  SetStdHandle(STD_ERROR_HANDLE, out);
  // STARTF_USESTDHANDLES is not among the flags, which is why the child falls back on the standard
  // handles set above.
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWDEFAULT;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(nullptr, line.data(), inherit, inherit, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  // A started child has its own inherited copy of the handle by now, so this one is closed whether
  // or not the start succeeded.
  CloseHandle(out);
  if (!started) {
    std::fputs("unable to run Vekterm.exe\n", stderr);
    return 3;
  }
  CloseHandle(process.hThread);
  // The process handle has to stay open until pwait has returned the exit code.
  int status = pwait(process.hProcess);
  CloseHandle(process.hProcess);
  return status;
}

// Takes over home: its text is copied into the line first, then it is freed once, ahead of every
// return.
int runRequest(const BatchRequest &request, char *home) {
  CommandLine cmd;
  // CreateProcessA gets no application name and reads the program from the front of this line, so
  // the quotes keep a home such as C:/Program Files/Vek in one piece.
  bool fits = cmd.start("\"" + std::string(home) + "/" + kArchDir + "/Vekterm.exe\" -f \"" +
                        request.infile + "\" --restore --save");
  freeVEKHOME(home);
  // CommandLine::append checks no length, so the sum is tested first. Refusing here, before the
  // output file is opened, leaves an earlier outfile untouched.
  if (!fits || cmd.text().size() + request.extra.size() > kBatchLineLimit)
    return report_line_too_long();
  cmd.append(request.extra);
  // The child inherits this process's environment, so the variable must be set before the start.
  if (request.timing)
    putenv(const_cast<char *>("VEK_BATCH=1234"));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // CREATE_ALWAYS empties an existing file; FILE_SHARE_READ lets others read the output during the
  // run.
  HANDLE out = CreateFileA(request.outfile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    std::fputs("unable to open output file\n", stderr);
    return 2;
  }
  return startWithOutput(cmd.text(), out, &inherit);
}

}  // namespace

// Each action frees home once: Run returns straight from runRequest, which has done it, and the
// others leave the switch and reach the call below.
int run_batch(int cmdarg, int argc, char **argv, const char *name, char *home) {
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
        return runRequest(request, home);
    }
    freeVEKHOME(home);
    return request.status;
  } catch (const std::bad_alloc &) {
    Vek_Suicide(const_cast<char *>("Allocation error"));
  }
}
