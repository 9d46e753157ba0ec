/*
 * Recognises the pseudo-terminal pipes of MSYS and Cygwin by name: is_pty_pipe asks Windows for
 * the name behind a descriptor, and is_pty_pipe_name takes it apart from left to right.
 */
#include "redirection_tty.h"

#include <windows.h>

#include <io.h>

#include <vector>

bool is_pty_pipe_name(std::wstring_view name) {
  for (std::wstring_view prefix : {L"\\msys-", L"\\cygwin-"}) {
    if (!name.starts_with(prefix))
      continue;
    // For \msys-1888ae32e00d56aa-pty0-from-master, rest starts at the hexadecimal digits; after
    // "-pty" and the digit 0 are removed, "-from-master" must be all that is left.
    std::wstring_view rest = name.substr(prefix.size());
    auto pty = rest.find(L"-pty");
    if (pty == 0 || pty == std::wstring_view::npos)
      return false;
    if (rest.substr(0, pty).find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring_view::npos)
      return false;
    rest.remove_prefix(pty + 4);
    auto digits = rest.find_first_not_of(L"0123456789");
    if (digits == 0 || digits == std::wstring_view::npos)
      return false;
    rest.remove_prefix(digits);
    return rest == L"-from-master" || rest == L"-to-master";
  }
  return false;
}

bool is_pty_pipe(int fd) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE)
    return false;
  // The structure ends in a name of variable length, so room for MAX_PATH characters is added; a
  // longer name makes the query fail and the answer false.
  std::vector<char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
  auto *info = reinterpret_cast<FILE_NAME_INFO *>(buffer.data());
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, info, DWORD(buffer.size())))
    return false;
  // FileNameLength counts bytes and the name need not end in a null, hence the division and the
  // explicit length.
  return is_pty_pipe_name(
      std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t)));
}
