// The handler that std::terminate calls: linked into every shipped program and
// library in place of the C++ runtime's default one, whose report of the
// exception's type needs the demangler (about 45 KB in each program). It may
// take the runtime's place because it changes only what a program that is
// ending anyway prints: std::terminate, its status and every exception's
// handling stay the runtime's own. The front-ends throw nothing across their
// entries, so this is never meant to run; when it does, the separate debug
// files read the crash.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

/// Says that the program ends this way, and aborts.
void __verbose_terminate_handler() {
  std::fputs("terminate called\n", stderr);
  std::abort();
}

}  // namespace __gnu_cxx
