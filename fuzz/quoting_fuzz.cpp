// Quoting: every argument comes back exactly when the line is split by the
// documented rules, and quoted_arg_len is what quoted_arg_cat appends.
#include <cstring>
#include <memory>

#include "argv_rules.h"
#include "fuzz_input.h"
#include "quoted_arg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> args = split_at_nul(data, size);
  std::string line;
  for (const auto &arg : args) {
    std::size_t len = quoted_arg_len(arg.c_str());
    // Exactly the room the contract asks for, so that a sanitizer sees a
    // write past it.
    std::string before = line + " ";
    auto buffer = std::make_unique<char[]>(before.size() + len + 1);
    std::memcpy(buffer.get(), before.c_str(), before.size() + 1);
    char *result = quoted_arg_cat(buffer.get(), arg.c_str());
    FUZZ_CHECK(result == buffer.get());
    FUZZ_CHECK(std::strlen(buffer.get()) == before.size() + len);
    FUZZ_CHECK(std::memcmp(buffer.get(), before.data(), before.size()) == 0);
    line = buffer.get();
  }
  FUZZ_CHECK(split_arguments(line) == args);
  return 0;
}
