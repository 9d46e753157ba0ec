// The guards of function-local statics, linked into every program in place of
// the C++ runtime's, which wait on the POSIX thread library's condition
// variables; they and the runtime's exception record (exception_globals.cpp)
// bring that whole library into each program (together about 27 KB).
// A program's threads are its main thread and the console's control-event
// threads, so a waiting thread simply yields until the first one is done.
#include <windows.h>

#include <exception>

namespace {

/// The guard's bytes as the compiler uses them: byte 0 is set once the static
/// is made (the compiler tests it before calling here); byte 1 while a thread
/// makes it; the second word names that thread.
struct Guard {
  char done;
  char busy;
  char unused[2];
  DWORD maker;
};
static_assert(sizeof(Guard) == sizeof(long long));

Guard *guard_of(long long *word) { return reinterpret_cast<Guard *>(word); }

}  // namespace

extern "C" {

/// 1 when the caller is to make the static, 0 when it is made.
int __cxa_guard_acquire(long long *word) {
  Guard *guard = guard_of(word);
  DWORD self = GetCurrentThreadId();
  for (;;) {
    if (__atomic_load_n(&guard->done, __ATOMIC_ACQUIRE))
      return 0;
    char idle = 0;
    if (__atomic_compare_exchange_n(&guard->busy, &idle, 1, false, __ATOMIC_ACQUIRE,
                                    __ATOMIC_RELAXED)) {
      __atomic_store_n(&guard->maker, self, __ATOMIC_RELAXED);
      return 1;
    }
    // The static's own initialiser needs it: the runtime's guard ends here too.
    if (__atomic_load_n(&guard->maker, __ATOMIC_RELAXED) == self)
      std::terminate();
    SwitchToThread();
  }
}

void __cxa_guard_release(long long *word) {
  __atomic_store_n(&guard_of(word)->done, 1, __ATOMIC_RELEASE);
}

/// The initialiser threw: the next thread to come tries again.
void __cxa_guard_abort(long long *word) {
  Guard *guard = guard_of(word);
  __atomic_store_n(&guard->maker, DWORD{0}, __ATOMIC_RELAXED);
  __atomic_store_n(&guard->busy, char{0}, __ATOMIC_RELEASE);
}

}  // extern "C"
