// The one narrowing of UTF-16 to the process code page, for the user
// directory and the registered home alike.
#include "narrow_path.h"

#include <windows.h>

#include <cstdlib>

extern "C" char *Vek_narrow_path(const wchar_t *wide) {
  // Not wcstombs: in the C runtime's default locale it writes Latin-1 bytes,
  // which the rest of the system, running in UTF-8, cannot read back.
  UINT codePage = GetACP();
  bool utf8 = codePage == CP_UTF8;
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL substituted = FALSE;
  BOOL *check = utf8 ? nullptr : &substituted;  // UTF-8 accepts no such check
  int size = WideCharToMultiByte(codePage, flags, wide, -1, nullptr, 0, nullptr, check);
  if (size <= 0 || substituted)
    return nullptr;
  char *narrow = static_cast<char *>(std::malloc(size));
  if (narrow && WideCharToMultiByte(codePage, flags, wide, -1, narrow, size, nullptr, check) > 0 &&
      !substituted)
    return narrow;
  std::free(narrow);
  return nullptr;
}
