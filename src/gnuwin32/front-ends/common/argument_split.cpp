#include "argument_split.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_command_text(std::string_view text) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && isBlank(text[i]))
      i++;
    if (i >= text.size())
      return args;
    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || !isBlank(text[i]))) {
      char c = text[i];
      if (c == '\\') {
        std::size_t n = 0;
        while (i < text.size() && text[i] == '\\')
          i++, n++;
        if (i < text.size() && text[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            i++;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        i++;
        continue;
      }
      arg += c;
      i++;
    }
    args.push_back(std::move(arg));
  }
}
