// The line of Vekterm's restart under winpty: built in a heap block of exactly
// the size computed for it, and every argument comes back exactly when the
// line is split by the documented rules.
#include <cstring>

#include "argv_rules.h"
#include "fuzz_input.h"
#include "winpty_restart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ArgVector args(split_at_nul(data, size));
  std::size_t expected = winpty_restart_line_size(args.argc(), args.argv());
  char *line = winpty_restart_line(args.argc(), args.argv());
  FUZZ_CHECK(line != nullptr);
  std::string text = line;
  std::free(line);
  FUZZ_CHECK(text.size() + 1 == expected);
  // The command interpreter drops the first and the last quote.
  FUZZ_CHECK(text.size() >= 2 && text.front() == '"' && text.back() == '"');
  std::vector<std::string> got = split_arguments(text.substr(1, text.size() - 2));
  FUZZ_CHECK(!got.empty() && got[0] == "winpty.exe");
  FUZZ_CHECK(std::vector<std::string>(got.begin() + 1, got.end()) == args.texts);
  restart_is_interactive(args.argc(), args.argv());
  return 0;
}
