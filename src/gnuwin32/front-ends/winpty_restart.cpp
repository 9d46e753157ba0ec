#include "winpty_restart.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "quoted_arg.h"

namespace {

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

std::size_t winpty_restart_line_size(int argc, char **argv) {
  std::size_t size = std::strlen(kHead);
  for (int i = 0; i < argc; i++)
    size += 1 + quoted_arg_len(argv[i]);
  return size + 2;  // the closing outer quote and the terminator
}

char *winpty_restart_line(int argc, char **argv) {
  std::size_t size = winpty_restart_line_size(argc, argv);
  char *line = static_cast<char *>(std::malloc(size));
  if (!line)
    return nullptr;
  std::strcpy(line, kHead);
  for (int i = 0; i < argc; i++) {
    std::strcat(line, " ");
    quoted_arg_cat(line, argv[i]);
  }
  std::strcat(line, "\"");
  return line;
}
