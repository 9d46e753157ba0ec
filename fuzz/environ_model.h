// The environment file format rule by rule, written apart from the reader
// and without its buffers, for the fuzzer to hold the reader against: the
// same file must give the same assignments in the same order and the same
// warning, byte for byte.
#ifndef VEK_FUZZ_ENVIRON_MODEL_H
#define VEK_FUZZ_ENVIRON_MODEL_H

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ModelResult {
  std::vector<std::string> assignments;  ///< "name=value" as handed to the environment
  std::vector<std::string> problems;     ///< the warnings about variables not set, in order
  std::string warning;  ///< about rejected lines or UTF-16; empty when there is none
};

/// Reads file (its bytes as they are) against vars, which it changes as the
/// environment would; refused names are handed over but not set.
ModelResult model_environ(const std::string &file, const std::string &name,
                          std::map<std::string, std::string> vars,
                          bool (*refused)(const std::string &name));

#endif
