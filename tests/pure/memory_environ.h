// An environment file and a process environment in memory, for running the
// environment file reader without files (unit tests and the fuzzer).
#ifndef VEK_TESTS_PURE_MEMORY_ENVIRON_H
#define VEK_TESTS_PURE_MEMORY_ENVIRON_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Vekenviron_reader.h"

/// Serves the file in reads of at most chunk bytes; keeps every assignment in
/// a block of exactly the size asked for, so that a sanitizer sees any write
/// past it; sets and removes variables as the Windows runtime does (an empty
/// value removes the variable).
class MemoryEnviron : public vekenviron::Host {
 public:
  explicit MemoryEnviron(std::string content, std::map<std::string, std::string> vars = {},
                         std::size_t chunk = 65536)
      : vars(std::move(vars)), content_(std::move(content)), chunk_(chunk) {}

  std::size_t read(char *buffer, std::size_t size) override {
    std::size_t n = std::min({size, chunk_, content_.size() - at_});
    std::memcpy(buffer, content_.data() + at_, n);
    at_ += n;
    return n;
  }
  const char *lookup(const char *name) override {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  }
  char *allocate(std::size_t size) override {
    blocks_.push_back(std::make_unique<char[]>(size));
    sizes.push_back(size);
    return blocks_.back().get();
  }
  bool put(char *assignment) override {
    assignments.emplace_back(assignment);
    std::string_view a = assignment;
    std::size_t equals = a.find('=');
    std::string name(a.substr(0, equals));
    if (refuse && refuse(name))
      return false;
    std::string value(a.substr(equals + 1));
    if (value.empty())
      vars.erase(name);
    else
      vars[name] = value;
    return true;
  }
  void warn(const char *text) override { warnings.emplace_back(text); }

  /// The value of name, or "(unset)".
  std::string get(const std::string &name) const {
    auto it = vars.find(name);
    return it == vars.end() ? "(unset)" : it->second;
  }

  std::map<std::string, std::string> vars;
  std::vector<std::string> assignments;  ///< as handed to put, in order
  std::vector<std::size_t> sizes;        ///< of each block allocated
  std::vector<std::string> warnings;
  std::function<bool(const std::string &name)> refuse;  ///< put fails for these names

 private:
  std::string content_;
  std::size_t chunk_;
  std::size_t at_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

#endif
