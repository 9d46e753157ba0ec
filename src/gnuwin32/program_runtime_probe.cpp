// Linked exactly as the installed programs are (the same flags, the same
// runtimes, the same objects of the project's own), and driven by
// program_runtime_test: each argument names one behaviour of the C++ and C
// runtimes, whose result goes to standard output.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

/// An allocation no heap can satisfy, made out of the compiler's sight.
std::size_t impossibleSize() {
  volatile std::size_t size = std::size_t(1) << 62;
  return size;
}

/// "caught" when operator new's std::bad_alloc reaches the handler.
const char *allocationFailure() {
  try {
    // Kept where the compiler must assume it is read, so that it is made.
    static char *volatile block;
    block = new char[impossibleSize()];
    delete[] block;
    return "allocated";
  } catch (const std::bad_alloc &) {
    return "caught";
  }
}

DWORD WINAPI allocationFailureThread(void *result) {
  *static_cast<const char **>(result) = allocationFailure();
  return 0;
}

/// The same in a thread of its own, whose exception record is its own.
const char *allocationFailureInThread() {
  const char *result = "not run";
  HANDLE thread = CreateThread(nullptr, 0, allocationFailureThread, &result, 0, nullptr);
  if (!thread)
    return "no thread";
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return result;
}

long initialisations = 0;

/// A static whose initialiser is slow, so that every thread meets it in progress.
int &slowStatic() {
  static int value = [] {
    InterlockedIncrement(&initialisations);
    Sleep(200);
    return 42;
  }();
  return value;
}

DWORD WINAPI readSlowStatic(void *seen) {
  *static_cast<int *>(seen) = slowStatic();
  return 0;
}

/// Eight threads race for one static: made once, seen made by all.
void staticsOnce() {
  constexpr int kThreads = 8;
  HANDLE threads[kThreads];
  int seen[kThreads] = {};
  for (int i = 0; i < kThreads; i++)
    threads[i] = CreateThread(nullptr, 0, readSlowStatic, &seen[i], 0, nullptr);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  int right = 0;
  for (int i = 0; i < kThreads; i++) {
    CloseHandle(threads[i]);
    right += seen[i] == 42;
  }
  std::printf("made %ld, seen by %d\n", initialisations, right);
}

/// snprintf's C99 contract: the untruncated length, a terminated result.
void formatting() {
  char small[8];
  std::memset(small, 'x', sizeof small);
  int cut = std::snprintf(small, sizeof small, "%s-%d", "abcdefgh", 12345);
  std::printf("cut %d [%s]", cut, small);
  int exact = std::snprintf(small, 6, "%s", "abcdef");
  int needed = std::snprintf(nullptr, 0, "PATH=%s\\%s;%s", "C:\\Vek", "bin", "C:\\Windows");
  std::printf(" exact %d [%s] needed %d\n", exact, small, needed);
  std::printf("[%s|%d|%.*s|%c|%x|%5s|%-3d|%u]\n", "t\xc3\xbcr", -7, 3, "abcdef", 'Z', 255, "ab", 4,
              4000000000u);
  std::printf("[%zu|%lld|%hhx]\n", std::size_t(42), -9000000000LL, 0x1ff);
  std::fprintf(stderr, "to %s\n", "stderr");
}

/// "caught" when what the library reports by throwing reaches the handler of
/// its class.
template <class Exception, class Misuse>
const char *caught(Misuse misuse) {
  try {
    misuse();
    return "not thrown";
  } catch (const Exception &) {
    return "caught";
  }
}

/// The library's reports of misuse, each caught as the standard has it.
void libraryMisuse() {
  std::string digits = "x";
  std::printf("stoi %s\n", caught<std::invalid_argument>([&] { return std::stoi(digits); }));
  std::printf("stoi range %s\n",
              caught<std::out_of_range>([] { return std::stoi("99999999999999999999"); }));
  std::string text = "abc";
  std::printf("substr %s\n",
              caught<std::out_of_range>([&] { return text.substr(4 + impossibleSize() % 2); }));
  std::printf("reserve %s\n", caught<std::length_error>([&] {
                text.reserve(text.max_size() + impossibleSize());  // past the largest string
              }));
  std::function<void()> empty;
  std::printf("function %s\n", caught<std::bad_function_call>([&] { empty(); }));
  std::printf("logic %s\n", caught<std::logic_error>([&] { return text.at(3); }));
}

/// Standard error unbuffered, standard output as the runtime buffers it: with
/// both in one file the warnings come first, then standard output when it is
/// flushed (at exit).
void streamOrder() {
  std::fputs("warning one\n", stderr);
  std::fputs("result\n", stdout);
  std::fprintf(stderr, "warning %s\n", "two");
}

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    std::string_view what = argv[i];
    if (what == "alloc")
      std::printf("%s\n", allocationFailure());
    else if (what == "alloc-thread")
      std::printf("%s\n", allocationFailureInThread());
    else if (what == "statics")
      staticsOnce();
    else if (what == "format")
      formatting();
    else if (what == "misuse")
      libraryMisuse();
    else if (what == "order")
      streamOrder();
    else if (what == "uncaught") {
      std::fflush(stdout);
      std::string text = "abc";
      std::printf("%s\n", text.substr(4 + impossibleSize() % 2).c_str());
    }
  }
  std::fflush(stdout);
  return 0;
}
