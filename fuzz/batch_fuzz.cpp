// Batch mode's arguments: no crash, the extra options within their bounds,
// every refusal with its status and text. The first part of the input is the
// value of VEK_BATCH_OPTIONS ("\x01" alone: unset), the rest the arguments
// after "BATCH".
#include <cstring>

#include "batch_options.h"
#include "child_line.h"
#include "exit_status.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string env = parts[0];
  std::vector<std::string> list = {"Vek", "CMD", "BATCH"};
  list.insert(list.end(), parts.begin() + 1, parts.end());
  ArgVector args(list);
  const char *envOptions = env == "\x01" ? nullptr : env.c_str();
  BatchRequest r = parse_batch(2, args.argc(), args.argv(), envOptions);

  using Action = BatchRequest::Action;
  if (r.action == Action::Fail) {
    FUZZ_CHECK(
        (r.status == kLineTooLong && std::strcmp(r.message, "command line too long\n") == 0) ||
        (r.status == 1 && std::strcmp(r.message, "no input file\n") == 0));
    return 0;
  }
  FUZZ_CHECK(r.extra.size() <= kWholeLineLimit);
  if (envOptions && *envOptions)
    FUZZ_CHECK(r.extra.starts_with(std::string(" ") + env));
  else
    FUZZ_CHECK(r.extra.empty() || r.extra[0] == ' ');
  if (r.action != Action::Run)
    return 0;
  // The input file is an argument of the list, and the output file the one
  // after it or the name derived from it.
  bool found = false;
  for (int in = 3; in < args.argc(); in++)
    if (args.texts[in] == r.infile)
      found |= r.outfile == batch_output_name(r.infile) ||
               (in + 1 < args.argc() && r.outfile == args.texts[in + 1]);
  FUZZ_CHECK(found);
  return 0;
}
