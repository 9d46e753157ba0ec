// The one way a program's entry runs its body: a std::bad_alloc that reaches
// it (no memory for a string, a vector, a line) ends the program with one
// message and kOutOfMemory, rather than in the terminate handler.
#ifndef VEK_FRONT_ENDS_GUARDED_ENTRY_H
#define VEK_FRONT_ENDS_GUARDED_ENTRY_H

#include <new>
#include <utility>

#include "exit_status.h"

/// What a program says when memory runs out on its way, unless its own
/// texts name another.
inline constexpr char kOutOfMemoryMessage[] = "out of memory\n";

/// Writes message to standard error at once, allocating nothing.
void report_out_of_memory(const char *message) noexcept;

/// Runs body (which returns the program's exit status) and returns what it
/// returns; when it throws std::bad_alloc, writes message and returns
/// kOutOfMemory. Every other exception is a fault of the program and still
/// ends it in the terminate handler.
template <class Body>
int guarded_entry(Body &&body, const char *message = kOutOfMemoryMessage) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc &) {
    report_out_of_memory(message);
    return kOutOfMemory;
  }
}

#endif
