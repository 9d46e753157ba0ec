// Standard error unbuffered in every program, whatever it is connected to, as
// C has it. The C runtime (msvcrt) gives a stream that is not a console a full
// buffer at its first write, standard error included: a program's warnings
// then came out after its later standard output in a log that holds both
// (`VekSetReg /U > log 2>&1`). Standard output keeps its buffer; what starts a
// child flushes it first.
#include <cstdio>

namespace {

/// Takes standard error's buffer away as the program starts, before main.
struct UnbufferedStandardError {
  UnbufferedStandardError() { std::setvbuf(stderr, nullptr, _IONBF, 0); }
};

const UnbufferedStandardError unbufferedStandardError;

}  // namespace
