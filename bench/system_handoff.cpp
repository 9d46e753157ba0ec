// The hand-off as it was done through the command interpreter: system() with
// the quoted line, for comparison with Vek's direct start.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "quoted_arg.h"

int main(int argc, char **argv) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir(self, std::string(self).rfind('\\'));
  std::string line = "\"\"" + dir + "\\Vekterm.exe\"";
  for (int i = 1; i < argc; i++) {
    line += ' ';
    std::string buf(line.size() + quoted_arg_len(argv[i]) + 1, '\0');
    buf.replace(0, line.size(), line);
    quoted_arg_cat(buf.data(), argv[i]);
    line = buf.c_str();
  }
  if (argc > 1)
    line += '"';
  return std::system(line.c_str());
}
