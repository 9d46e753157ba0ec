// The script runner's argument building: no crash, the vector handed to the
// terminal front-end never larger than its allocation (three fixed entries,
// one for each argument after the program path, "--args" and the null), the
// file name bound kept, every refusal one of its own texts.
#include <algorithm>
#include <set>

#include "fuzz_input.h"
#include "script_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> args = split_at_nul(data, size);
  if (size == 0)
    args.clear();
  std::vector<std::string> split = split_joined_first(args);
  if (split.size() != args.size()) {
    FUZZ_CHECK(split.size() > args.size());
    std::size_t words = split.size() - (args.size() - 1);
    for (std::size_t i = 0; i < words; i++)
      FUZZ_CHECK(split[i].find_first_of(" \t") == std::string::npos && !split[i].empty());
    FUZZ_CHECK(std::equal(args.begin() + 1, args.end(), split.begin() + long(words)));
  } else {
    FUZZ_CHECK(split == args);
  }

  int calls = 0;
  ScriptPlan plan = plan_script(split, [&](const std::string &list, bool) {
    calls++;
    FUZZ_CHECK(list.find('\0') == std::string::npos);
  });
  static const std::set<std::string> kErrors = {"-e not followed by an expression\n",
                                                "file name is missing\n",
                                                "file name is too long\n"};
  if (!plan.error.empty()) {
    FUZZ_CHECK(kErrors.count(plan.error) == 1);
    return 0;
  }
  if (plan.action != ScriptAction::Run) {
    FUZZ_CHECK(split.size() == 1);
    return 0;
  }
  // av holds argc + 4 entries: three fixed ones and the terminator besides.
  FUZZ_CHECK(plan.engine_args.size() <= split.size() + 1);
  FUZZ_CHECK(calls <= int(split.size()));
  FUZZ_CHECK(plan.default_packages_given == (calls > 0));
  // The file option built here (one that no argument already spelled out)
  // holds a name within its bound.
  std::set<std::string> given(split.begin(), split.end());
  int built = 0;
  for (const auto &entry : plan.engine_args)
    if (entry.starts_with("--file=") && given.count(entry) == 0) {
      built++;
      FUZZ_CHECK(entry.size() - 7 <= kMaxScriptFileName);
    }
  FUZZ_CHECK(built <= 1);
  return 0;
}
