// Each thread's record of the exceptions it is handling, linked into every
// program in place of the C++ runtime's, which keeps it in emulated
// thread-local storage built on the POSIX thread library (see
// static_init_guard.cpp). Here it lives in a Windows TLS slot. The first
// thread to ask (the main thread, in practice) takes a static record, so that
// catching std::bad_alloc never depends on allocating memory; any other
// thread's record is allocated when that thread first throws, and left to the
// process's end.
#include <windows.h>

#include <cstdlib>
#include <exception>

namespace {

/// The record's layout the C++ ABI fixes.
struct ExceptionGlobals {
  void *caughtExceptions;
  unsigned int uncaughtExceptions;
};

ExceptionGlobals firstThreadGlobals;
long firstThreadGlobalsTaken = 0;

DWORD globals_slot() {
  static const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES)
    std::terminate();
  return slot;
}

ExceptionGlobals *new_globals() {
  if (__atomic_exchange_n(&firstThreadGlobalsTaken, 1, __ATOMIC_ACQ_REL) == 0)
    return &firstThreadGlobals;
  return static_cast<ExceptionGlobals *>(std::calloc(1, sizeof(ExceptionGlobals)));
}

}  // namespace

extern "C" {

void *__cxa_get_globals() noexcept {
  DWORD slot = globals_slot();
  void *globals = TlsGetValue(slot);
  if (!globals) {
    globals = new_globals();
    if (!globals || !TlsSetValue(slot, globals))
      std::terminate();
  }
  return globals;
}

/// The same: the runtime calls it where the record exists, and it costs little.
void *__cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

}  // extern "C"
