// The one lock of the POSIX thread library that the C++ runtime still takes
// in a program: the guard of its emergency store for exceptions, used only
// when memory for a thrown std::bad_alloc cannot be allocated. Linked into
// every program in place of the library's mutexes, which bring its own timing
// and event machinery (about 3 KB). A plain lock word: the library's static
// initialiser (-1) and 0 are free, 1 is held; a waiter yields until it is free.
#include <windows.h>

#include <cstdint>

namespace {

constexpr std::intptr_t kHeld = 1;

}  // namespace

extern "C" {

int pthread_mutex_init(std::intptr_t *lock, const void *) {
  __atomic_store_n(lock, std::intptr_t{0}, __ATOMIC_RELEASE);
  return 0;
}

int pthread_mutex_destroy(std::intptr_t *) { return 0; }

int pthread_mutex_lock(std::intptr_t *lock) {
  for (;;) {
    std::intptr_t seen = __atomic_load_n(lock, __ATOMIC_RELAXED);
    if (seen != kHeld &&
        __atomic_compare_exchange_n(lock, &seen, kHeld, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
      return 0;
    SwitchToThread();
  }
}

int pthread_mutex_unlock(std::intptr_t *lock) {
  __atomic_store_n(lock, std::intptr_t{0}, __ATOMIC_RELEASE);
  return 0;
}

}  // extern "C"
