// Test support for the engine front-ends: the stand-ins' call trace, runs with
// standard streams that look like a terminal emulator's pipes, and Linux
// commands (tmux, Xvfb) run from the Windows side.
#ifndef VEK_FRONT_ENDS_FRONTEND_TESTING_H
#define VEK_FRONT_ENDS_FRONTEND_TESTING_H

#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "trees.h"

/// One traced call of the engine or the toolkit.
struct TraceCall {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
  /// The first value of key; empty when absent.
  std::string get(const std::string &key) const;
  /// Every value of key, in order.
  std::vector<std::string> all(const std::string &key) const;
};

/// The calls in the trace file, oldest first (empty when there is none).
std::vector<TraceCall> read_trace(const std::wstring &file);
/// Just the call names.
std::vector<std::string> call_names(const std::vector<TraceCall> &calls);
/// The first call with that name, or null.
const TraceCall *find_call(const std::vector<TraceCall> &calls, const std::string &name);
/// Not for a temporary list: the pointer would dangle.
const TraceCall *find_call(std::vector<TraceCall> &&calls, const std::string &name) = delete;

/// True when the calls hold one with that name.
bool has_call(const std::vector<TraceCall> &calls, const std::string &name);

/// A program of an installed tree's architecture folder.
std::wstring installed_program(Home home, const wchar_t *name);

/// A scratch folder for the running test with the stand-ins' trace file in it,
/// and run options that name the trace and run in that folder. A run that
/// waited (a box, a prompt) shows as a timeout after 30 s.
struct Traced {
  std::wstring dir;
  std::wstring trace;
  RunOptions options;
  Traced();
  void set(const std::wstring &name, const std::optional<std::wstring> &value) {
    options.env.push_back({name, value});
  }
  std::vector<TraceCall> calls() const { return read_trace(trace); }
};

/// Which standard streams are handed over as MSYS pseudo-terminal pipes.
struct TerminalPipes {
  bool input = true;
  bool output = true;
};

/// Runs program like run(), but with standard input and/or output as named
/// pipes that carry the names of an MSYS terminal's pipes. input is written
/// to standard input, whose server end stays open until the program ends.
RunResult run_with_terminal_pipes(const std::wstring &program, const std::vector<std::string> &args,
                                  const RunOptions &options, TerminalPipes pipes,
                                  const std::string &input = "");

/// The Linux path of a Windows path, or std::nullopt if Wine gives none.
std::optional<std::string> unix_path(const std::wstring &windows_path);

/// Runs a shell script on the Linux side and waits for it to end (polling: Wine
/// does not wait for Linux processes). Its exit status, or nullopt on timeout
/// or when it cannot be started.
std::optional<int> run_unix_script(const std::string &script, unsigned timeoutMs = 60000);

/// True when the Linux program exists (for GTEST_SKIP).
bool unix_program_exists(const std::string &path);

/// A Linux text quoted for the shell.
std::string shell_quoted(const std::string &text);

#endif
