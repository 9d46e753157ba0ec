// Starting a program from a test: command line, environment, working folder
// and standard input chosen by the test; exit status and both output streams
// captured.
#ifndef VEK_TESTS_HARNESS_PROCESS_H
#define VEK_TESTS_HARNESS_PROCESS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// A pipe to use for one of the child's standard streams instead of an
/// anonymous one: the child's end (inheritable) and this process's end. The
/// run takes both over and closes them.
struct PipeEnds {
  void *child = nullptr;  ///< HANDLE
  void *ours = nullptr;   ///< HANDLE
};

struct RunOptions {
  /// Variables to set (a value) or remove (nullopt) in the child's environment,
  /// on top of this process's own.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> env;
  std::wstring cwd;      ///< empty: this process's
  std::string input;     ///< fed to standard input through a pipe
  bool noInput = false;  ///< no standard input at all, as a shortcut starts a GUI program
  unsigned timeoutMs = 120000;
  std::optional<unsigned short> showWindow;  ///< the start-up information's show-window value
  PipeEnds inputPipe;                        ///< empty: an anonymous pipe
  PipeEnds outputPipe;                       ///< empty: an anonymous pipe
  /// Not empty: standard output and error both go to this file (made anew),
  /// as `> file 2>&1` sends them; the result's out holds the file, err nothing.
  std::wstring outputFile;
};

struct RunResult {
  unsigned long status = 0;  ///< all 32 bits of the exit code
  std::string out;           ///< standard output, with CR LF read as LF (text mode)
  std::string err;           ///< standard error, likewise
  std::string rawOut;        ///< standard output byte for byte
  std::string rawErr;
  bool started = false;
  bool timedOut = false;
};

/// Runs the raw command line (the program found as CreateProcess finds it, or
/// application when it is not empty).
RunResult run_line(const std::wstring &cmdline, const RunOptions &options = {},
                   const std::wstring &application = L"");

/// Runs program with the arguments (UTF-8), each quoted so that the child's
/// argument splitting gives it back unchanged.
RunResult run(const std::wstring &program, const std::vector<std::string> &args,
              const RunOptions &options = {});

/// A program started for a test and left to run, its standard output and error
/// one pipe whose read end the test holds. Ended, if still running, when it
/// goes.
class Started {
 public:
  Started() = default;
  Started(const Started &) = delete;
  Started &operator=(const Started &) = delete;
  Started(Started &&other) noexcept;
  Started &operator=(Started &&other) noexcept;
  ~Started();

  bool ok() const { return process_ != nullptr; }
  unsigned long pid() const { return pid_; }
  void *process() const { return process_; }  ///< HANDLE
  void *thread() const { return thread_; }    ///< HANDLE
  /// Ends the program as a time-out or Task Manager does (TerminateProcess).
  void kill();
  /// True when every holder of the output pipe (the program and whatever
  /// inherited it) has let go of it within ms; what was written is dropped.
  bool outputClosedWithin(unsigned ms);

 private:
  friend Started launch_program(const std::wstring &, const std::vector<std::string> &,
                                const RunOptions &, bool);
  void *process_ = nullptr, *thread_ = nullptr, *output_ = nullptr;
  unsigned long pid_ = 0;
};

/// Starts program with the arguments (quoted as run() quotes them), the
/// environment and folder of options, standard input from NUL; suspended
/// when asked (resume it through thread()). Not ok() when it cannot start.
Started launch_program(const std::wstring &program, const std::vector<std::string> &args,
                       const RunOptions &options = {}, bool suspended = false);

/// The standard Windows quoting of one argument, written independently of the
/// product's own, for building test command lines.
std::wstring quote_for_test(const std::wstring &arg);

#endif
