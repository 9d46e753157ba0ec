// The line of Vekterm's restart under winpty: every argument comes back
// exactly when the line is split by the documented rules.
#include <optional>

#include "argv_rules.h"
#include "fuzz_input.h"
#include "winpty_restart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ArgVector args(split_at_nul(data, size));
  std::optional<ChildLine> line = render_child(winpty_restart_child(args.argc(), args.argv()));
  FUZZ_CHECK(line.has_value());  // the restart has no bound of its own
  const std::string &text = line->forInterpreter;
  // The command interpreter drops the first and the last quote.
  FUZZ_CHECK(text.size() >= 2 && text.front() == '"' && text.back() == '"');
  std::vector<std::string> got = split_arguments(text.substr(1, text.size() - 2));
  FUZZ_CHECK(!got.empty() && got[0] == "winpty.exe");
  FUZZ_CHECK(std::vector<std::string>(got.begin() + 1, got.end()) == args.texts);
  restart_is_interactive(args.argc(), args.argv());
  return 0;
}
