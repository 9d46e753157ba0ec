// open: opens each file named on the command line with the application that
// the Windows file associations give for it, as a double click would.
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMaxName = 2000;  // characters of an argument handed to the shell

struct ShellFailure {
  std::array<UINT, 2> codes;
  const char *message;  // %s: the argument as given
};

// Tried in this order; anything else of 32 or less is the last row's.
constexpr std::array<ShellFailure, 3> kFailures = {{
    {{ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}, "'%s' not found\n"},
    {{SE_ERR_ASSOCINCOMPLETE, SE_ERR_NOASSOC},
     "file association for '%s' not available or invalid\n"},
    {{SE_ERR_ACCESSDENIED, SE_ERR_SHARE}, "access to '%s' denied\n"},
}};
constexpr char kOtherFailure[] = "problem in displaying '%s'\n";

void usage() {
  std::fputs("Usage: Vekcmd open file [file ...]\n\n", stderr);
  std::fputs("  opens each file with the application given by\n", stderr);
  std::fputs("  the Windows file association (if any)\n", stderr);
}

const char *failureMessage(UINT code) {
  for (const auto &failure : kFailures)
    if (failure.codes[0] == code || failure.codes[1] == code)
      return failure.message;
  return kOtherFailure;
}

/// The name handed to the shell: the first 2000 characters, with backslashes.
std::string shellName(const char *arg) {
  std::string name(arg, strnlen(arg, kMaxName));
  for (char &c : name)
    if (c == '/')
      c = '\\';
  return name;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    usage();
    return 0;
  }
  int status = 0;
  for (int i = 1; i < argc; i++) {
    std::string name = shellName(argv[i]);
    auto ret = static_cast<UINT>(reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", name.c_str(), nullptr, ".", SW_SHOW)));
    if (ret <= 32) {
      status = static_cast<int>(ret) + 32;
      std::fprintf(stderr, failureMessage(ret), argv[i]);
    }
  }
  return status;
}
