/*
 * Turns batch mode's arguments into one BatchRequest. The environment's options are collected
 * first, then the command line's up to the first file name or "--"; what follows gives the input
 * and output names. Help, version and an exceeded bound return at once, with the rest unread.
 */
#include "batch_options.h"

#include <cstring>

#include "child_line.h"
#include "exit_status.h"

namespace {

constexpr std::string_view kVekSuffix = ".Vek";
constexpr std::string_view kOutSuffix = "out";
constexpr std::string_view kVekOutSuffix = ".Vekout";

BatchRequest failure(int status, const char *message) {
  BatchRequest r;
  r.action = BatchRequest::Action::Fail;
  r.status = status;
  r.message = message;
  return r;
}

BatchRequest tooLong() { return failure(kLineTooLong, "command line too long\n"); }

bool is(const char *arg, const char *a, const char *b = nullptr) {
  return std::strcmp(arg, a) == 0 || (b && std::strcmp(arg, b) == 0);
}

}  // namespace

std::string batch_output_name(std::string_view infile) {
  std::string out(infile);
  // The comparison heeds case: "s.Vek" becomes "s.Vekout", but "s.vek" becomes "s.vek.Vekout".
  out += infile.ends_with(kVekSuffix) ? kOutSuffix : kVekOutSuffix;
  return out;
}

BatchRequest parse_batch(int cmdarg, int argc, char **argv, const char *envOptions) {
  BatchRequest r;
  if (envOptions && *envOptions) {
    // The 1 counts the blank put in front below.
    if (std::strlen(envOptions) + 1 > kWholeLineLimit)
      return tooLong();
    r.extra = std::string(" ") + envOptions;
  }
  int used = cmdarg;  // the last argument consumed
  for (int i = cmdarg + 1; i < argc; i++) {
    const char *arg = argv[i];
    if (is(arg, "-h", "--help")) {
      r.action = BatchRequest::Action::Help;
      return r;
    }
    if (is(arg, "-v", "--version")) {
      r.action = BatchRequest::Action::Version;
      return r;
    }
    if (is(arg, "--no-timing")) {
      r.timing = false;
    } else if (is(arg, "--")) {
      // Counts "--" as consumed, so the next argument is the input file even if it starts with
      // '-'.
      used = i;
      break;
    } else if (arg[0] == '-') {
      if (r.extra.size() + std::strlen(arg) > kDispatcherArgumentLimit)
        return tooLong();
      r.extra += ' ';
      r.extra += arg;
    } else {
      break;
    }
    used = i;
  }
  // Without options used is still cmdarg, and the input is expected right after "BATCH".
  if (used + 1 >= argc)
    return failure(kBatchNoInput, "no input file\n");
  r.infile = argv[used + 1];
  r.outfile = used + 2 < argc ? std::string(argv[used + 2]) : batch_output_name(r.infile);
  return r;
}
