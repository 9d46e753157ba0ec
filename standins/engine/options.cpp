/*
 * Turns the argument vector into an EngineOptions and derives from it whether the run is
 * interactive. Options that take a value are handled first; plain flags are then looked up in a
 * table that pairs each name with a function setting fields. Words are applied from left to right,
 * so of --save and --no-save the later one wins. Warnings and assignments are only collected here,
 * for the caller to print and to put into the environment.
 */
#include "options.h"

#include <cstring>
#include <string_view>

namespace {

using Setter = void (*)(EngineOptions &);

struct Flag {
  std::string_view name;
  Setter set;
};

constexpr Flag kFlags[] = {
    {"--no-echo", [](EngineOptions &o) { o.echo = false; }},
    {"--no-restore",
     [](EngineOptions &o) {
       o.restore = false;
       o.restore_history = false;
     }},
    {"--restore", [](EngineOptions &o) { o.restore = true; }},
    {"--save", [](EngineOptions &o) { o.save = true; }},
    {"--no-save", [](EngineOptions &o) { o.save = false; }},
    {"--no-site-file", [](EngineOptions &o) { o.site_file = false; }},
    {"--no-init-file", [](EngineOptions &o) { o.init_file = false; }},
    {"--no-environ", [](EngineOptions &o) { o.environ_files = false; }},
    {"--vanilla",
     [](EngineOptions &o) {
       o.save = false;
       o.restore = false;
       o.restore_history = false;
       o.site_file = o.init_file = o.environ_files = false;
     }},
    {"--ess", [](EngineOptions &o) { o.forced_interactive = true; }},
    {"--interactive", [](EngineOptions &o) { o.forced_interactive = true; }},
    {"--help", [](EngineOptions &o) { o.help = true; }},
    {"--version", [](EngineOptions &o) { o.version = true; }},
};

bool isAssignment(std::string_view word) {
  auto eq = word.find('=');
  // "A=1" and "A=" pass; "=1" has no name and "--x=1" is left to be reported as an unknown option.
  return eq != std::string_view::npos && eq > 0 && word[0] != '-';
}

}  // namespace

EngineOptions parse_engine_options(int argc, char **argv) {
  EngineOptions o;
  for (int i = 1; i < argc; i++) {
    std::string_view arg = argv[i];
    if (arg == "--args") {
      // Everything behind --args is copied unread, even words such as -e; with --args as the last
      // word the range is empty.
      o.script_args.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "-e" || arg == "-f") {
      if (i + 1 >= argc) {
        o.warnings.push_back("WARNING: option '" + std::string(arg) + "' requires an argument");
        break;
      }
      // The ++i consumes the value, so it is not read as an option itself: "-e --help" makes
      // "--help" an expression and leaves help false.
      if (arg == "-e")
        o.expressions.emplace_back(argv[++i]);
      else
        o.file = argv[++i];
      continue;
    }
    if (arg.starts_with("--file=")) {
      o.file = std::string(arg.substr(7));
      continue;
    }
    bool known = false;
    for (const auto &flag : kFlags)
      if (arg == flag.name) {
        flag.set(o);
        known = true;
      }
    if (known)
      continue;
    if (isAssignment(arg))
      o.assignments.emplace_back(arg);
    else if (arg.starts_with("-"))
      o.warnings.push_back("WARNING: unknown option '" + std::string(arg) + "'");
    else
      o.warnings.push_back("ARGUMENT '" + std::string(arg) + "' __ignored__");
  }
  return o;
}

int interactive_after(const EngineOptions &options, int before) {
  if (options.forced_interactive)
    return 1;
  // Tested after the forced case, so "--ess -f FILE" stays interactive while "-f FILE" alone gives
  // 0.
  if (options.file || !options.expressions.empty())
    return 0;
  return before;
}
