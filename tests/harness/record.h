// What the recording program saw: its command line, argument vectors, chosen
// environment variables and working directory.
#ifndef VEK_TESTS_HARNESS_RECORD_H
#define VEK_TESTS_HARNESS_RECORD_H

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Record {
  std::string module;                                     ///< the recorder's own path
  std::string cmdline;                                    ///< GetCommandLine, raw
  unsigned long pid = 0;                                  ///< the recorder's process id
  std::vector<std::string> argv;                          ///< the C runtime's argument vector
  std::vector<std::string> wargv;                         ///< CommandLineToArgvW's split
  std::map<std::string, std::optional<std::string>> env;  ///< VEK_RECORD_ENV names
  std::string cwd;
};

/// The records in the file, oldest first; empty when the file does not exist.
std::vector<Record> read_records(const std::wstring &path);

/// The command lines that a launcher's trace (VEK_FE_DEBUG, VEK_FE_DRYRUN) shows
/// on standard error, in order.
std::vector<std::string> traced_lines(const std::string &err);

#endif
