// The arguments of batch mode: options, extra options and file names.
#ifndef VEK_FRONT_ENDS_BATCH_OPTIONS_H
#define VEK_FRONT_ENDS_BATCH_OPTIONS_H

#include <cstddef>
#include <string>
#include <string_view>

// Bounds: VEK_BATCH_OPTIONS (its length + 1) and the whole child line at most
// kWholeLineLimit, the extra options before each one from the command line is
// added at most kDispatcherArgumentLimit (child.h).

/// What the arguments of BATCH ask for.
struct BatchRequest {
  enum class Action { Run, Help, Version, Fail };
  Action action = Action::Run;
  int status = 0;                 ///< for Fail: the dispatcher's result
  const char *message = nullptr;  ///< for Fail: the text for standard error
  std::string extra;              ///< " option" for each extra option, unquoted
  bool timing = true;
  std::string infile;
  std::string outfile;
};

/// Reads VEK_BATCH_OPTIONS (envOptions, null when unset) and the arguments after
/// argv[cmdarg] ("BATCH"). Fails with 27 ("command line too long\n") past the
/// bounds and with 1 ("no input file\n") when no input file is left.
BatchRequest parse_batch(int cmdarg, int argc, char **argv, const char *envOptions);

/// The output file for infile: "out" appended to a name ending in ".Vek",
/// ".Vekout" appended to any other.
std::string batch_output_name(std::string_view infile);

#endif
