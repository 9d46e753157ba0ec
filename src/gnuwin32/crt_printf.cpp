// printf's family as the C runtime (msvcrt.dll) implements it, linked into
// every program in place of MinGW's own implementation, which the C++ headers
// always select and which brings its floating-point formatting into each
// program (about 22 KB). The programs format text and integers only (%s, %.*s,
// %d, %c, %x): the runtime's printf writes those exactly as MinGW's does.
// snprintf keeps C99's contract (the result is terminated; its length is the
// untruncated length) through MinGW's small wrapper around the runtime.
//
// No <cstdio> here: with it, vfprintf would name MinGW's implementation again;
// the runtime's is called by its symbol.
#include <cstdarg>
#include <cstddef>

struct _iobuf;

extern "C" {

int crt_vfprintf(_iobuf *stream, const char *format, va_list args) __asm__("vfprintf");
int __ms_vsnprintf(char *out, std::size_t size, const char *format, va_list args);

int __mingw_vfprintf(_iobuf *stream, const char *format, va_list args) {
  return crt_vfprintf(stream, format, args);
}

int __mingw_vsnprintf(char *out, std::size_t size, const char *format, va_list args) {
  return __ms_vsnprintf(out, size, format, args);
}

}  // extern "C"
