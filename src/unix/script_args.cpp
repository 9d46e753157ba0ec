/*
 * Turns a script runner's command line into a ScriptPlan in two steps: split_joined_first breaks
 * up a first argument that carries several words, and plan_script reads the result. plan_script
 * lets readOptions consume the leading options, then takes the file name and the script's
 * arguments from the index where it stopped. It splits nothing itself, so joined options are
 * recognised only if the caller splits first. Failures come back as text in plan.error, while
 * default packages go to the setter as soon as they are read.
 */
#include "script_args.h"

#include <string_view>

namespace {

constexpr std::string_view kDefaultPackagesOption = "--default-packages=";
constexpr std::string_view kBlanks = " \t";

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  for (;;) {
    auto start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
      return words;
    text.remove_prefix(start);
    auto end = text.find_first_of(kBlanks);
    // For the last word end is npos, and substr then takes all that is left.
    words.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos)
      return words;
    text.remove_prefix(end);
  }
}

/// Reads the leading options into plan; returns the index of the first
/// argument not consumed, or args.size() + 1 after a failure.
std::size_t readOptions(const std::vector<std::string> &args, ScriptPlan &plan,
                        bool &expression_given, const DefaultPackagesSetter &setter) {
  std::size_t i = 0;
  for (; i < args.size(); i++) {
    std::string_view arg = args[i];
    if (arg == "-e") {
      if (i + 1 >= args.size()) {
        plan.error = "-e not followed by an expression\n";
        return args.size() + 1;
      }
      plan.engine_args.push_back("-e");
      // The expression is taken without looking at it, even when it begins with "--".
      plan.engine_args.push_back(args[++i]);
      expression_given = true;
    } else if (expression_given || !arg.starts_with("--")) {
      // Once an expression is given, "--" words belong to the script: "-e x --verbose" stops at
      // index 2 with verbose still false.
      break;
    } else if (arg == "--verbose") {
      plan.verbose = true;
    } else if (arg.starts_with(kDefaultPackagesOption)) {
      setter(std::string(arg.substr(kDefaultPackagesOption.size())), plan.verbose);
      plan.default_packages_given = true;
    } else {
      plan.engine_args.emplace_back(arg);
    }
  }
  return i;
}

}  // namespace

std::vector<std::string> split_joined_first(std::vector<std::string> args) {
  if (args.empty() || !args[0].starts_with("--"))
    return args;
  std::vector<std::string> words = wordsOf(args[0]);
  if (words.size() < 2)
    return args;
  words.insert(words.end(), args.begin() + 1, args.end());
  return words;
}

ScriptPlan plan_script(const std::vector<std::string> &args,
                       const DefaultPackagesSetter &set_default_packages) {
  ScriptPlan plan;
  if (args.size() == 1 && args[0] == "--help") {
    plan.action = ScriptAction::Help;
    return plan;
  }
  if (args.size() == 1 && args[0] == "--version") {
    plan.action = ScriptAction::Version;
    return plan;
  }
  bool expression_given = false;
  std::size_t next = readOptions(args, plan, expression_given, set_default_packages);
  // Must precede any use of next, which is past args.size() after a failure.
  if (!plan.error.empty())
    return plan;
  if (!expression_given) {
    if (next >= args.size()) {
      plan.error = "file name is missing\n";
      return plan;
    }
    if (args[next].size() > kMaxScriptFileName) {
      plan.error = "file name is too long\n";
      return plan;
    }
    plan.engine_args.push_back("--file=" + args[next]);
    next++;
  }
  if (next < args.size()) {
    plan.engine_args.push_back("--args");
    plan.engine_args.insert(plan.engine_args.end(), args.begin() + long(next), args.end());
  }
  return plan;
}
