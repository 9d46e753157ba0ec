// The C++ runtime's reports of misuse (a string longer than it can be, an
// index past the end, an empty std::function called, ...), linked into every
// program in place of the runtime's own. Those throw exception classes whose
// messages pull the runtime's second, reference-counted string and its
// formatting into each program (about 55 KB). Nothing here catches them: an
// uncaught exception ends in std::terminate, so these go there directly, with
// the same message and status. The allocation failures alone still throw, as
// the programs catch std::bad_alloc (std::bad_array_new_length is one).
#include <exception>
#include <new>

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }

void __throw_bad_exception() { terminate(); }
void __throw_bad_cast() { terminate(); }
void __throw_bad_typeid() { terminate(); }
void __throw_bad_function_call() { terminate(); }
void __throw_logic_error(const char *) { terminate(); }
void __throw_domain_error(const char *) { terminate(); }
void __throw_invalid_argument(const char *) { terminate(); }
void __throw_length_error(const char *) { terminate(); }
void __throw_out_of_range(const char *) { terminate(); }
void __throw_out_of_range_fmt(const char *, ...) { terminate(); }
void __throw_runtime_error(const char *) { terminate(); }
void __throw_range_error(const char *) { terminate(); }
void __throw_overflow_error(const char *) { terminate(); }
void __throw_underflow_error(const char *) { terminate(); }

}  // namespace std
