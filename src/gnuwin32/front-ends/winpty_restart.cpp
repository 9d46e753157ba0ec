#include "winpty_restart.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "quoted_arg.h"

namespace {

constexpr char kWinpty[] = "winpty.exe";
constexpr char kHead[] = "\"\"winpty.exe\"";  // the outer quote, then the program

}  // namespace

bool restart_is_interactive(int argc, char **argv) {
  bool interactive = true;
  for (int i = 0; i < argc; i++) {
    std::string_view arg = argv[i];
    if (arg == "--ess") {
      interactive = true;
    } else if (arg == "-f" || arg == "-e") {
      interactive = false;
      i++;  // the operand is not examined
    } else if (arg == "--file") {
      interactive = false;
    }
  }
  return interactive;
}

Child winpty_probe_child() {
  Child probe;
  probe.program = kWinpty;
  probe.search = ProgramSearch::PathOnly;
  probe.quoteProgram = false;
  probe.fixed = " --version";
  probe.bound = LineBound::Unbounded;
  probe.interpreterForm = false;
  return probe;
}

Child winpty_restart_child(int argc, char **argv) {
  Child restart;
  restart.program = kWinpty;
  restart.search = ProgramSearch::PathOnly;
  restart.args = argument_list(0, argc, argv);
  restart.bound = LineBound::Unbounded;
  restart.closeWithoutArgs = true;
  return restart;
}

std::size_t winpty_restart_line_size(int argc, char **argv) {
  std::size_t size = std::strlen(kHead);
  for (int i = 0; i < argc; i++)
    size += 1 + quoted_arg_len(argv[i]);
  return size + 2;  // the closing outer quote and the terminator
}

char *winpty_restart_line(int argc, char **argv) {
  try {
    std::optional<ChildLine> line = render_child(winpty_restart_child(argc, argv));
    char *text = static_cast<char *>(std::malloc(line->text.size() + 1));
    if (text)
      std::memcpy(text, line->text.c_str(), line->text.size() + 1);
    return text;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
