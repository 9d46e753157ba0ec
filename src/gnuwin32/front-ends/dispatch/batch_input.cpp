/*
 * Looks at the input in two steps, first its attributes and then a trial opening for reading, and
 * turns the first failure into a phrase. The public function sets that phrase into its message, so
 * an empty phrase is the sign to go on.
 */
#include "batch_input.h"

#include <windows.h>

#include <cstdio>

#include "exit_status.h"
#include "unique_handle.h"

namespace {

/// Why infile cannot be the engine's input, or empty when it can.
std::string whyUnreadable(const std::string &infile) {
  DWORD attributes = GetFileAttributesA(infile.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // A missing folder, a malformed name or an unreachable network path reads as "not found" too;
    // other errors keep their number, as in "system error 5" for denied access.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH)
      return "not found";
    return "cannot be read (system error " + std::to_string(error) + ")";
  }
  // Asked before the opening, since CreateFileA without backup semantics refuses a folder with a
  // mere access error.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return "is a folder, not a file";
  // Opened as the engine will open it; another program may be writing it.
  UniqueHandle file(CreateFileA(infile.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!is_open(file))
    return "cannot be read (system error " + std::to_string(GetLastError()) + ")";
  return {};
}

}  // namespace

std::optional<int> refuse_unreadable_input(const std::string &infile, const std::string &outfile) {
  std::string why = whyUnreadable(infile);
  if (why.empty())
    return std::nullopt;
  std::fprintf(stderr, "input file %s %s: nothing was run, %s was left as it was\n", infile.c_str(),
               why.c_str(), outfile.c_str());
  return kBatchNoInput;
}
