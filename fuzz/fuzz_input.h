// Turning a fuzzer's bytes into the inputs of the functions under test, and
// reporting a broken promise so that the fuzzer keeps the input.
#ifndef VEK_FUZZ_FUZZ_INPUT_H
#define VEK_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

/// Stops the run with what was expected when cond does not hold.
#define FUZZ_CHECK(cond)                                                      \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

/// The bytes cut at each NUL byte: the strings a C argument vector can hold.
inline std::vector<std::string> split_at_nul(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; i++) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  return parts;
}

/// An argument vector (argv[argc] null) whose strings live as long as it does.
struct ArgVector {
  std::vector<std::string> texts;
  std::vector<char *> pointers;
  explicit ArgVector(std::vector<std::string> list) : texts(std::move(list)) {
    for (auto &t : texts)
      pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts.size()); }
  char **argv() { return pointers.data(); }
};

#endif
