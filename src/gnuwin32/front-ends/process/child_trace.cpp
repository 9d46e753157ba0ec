/*
 * Writes to standard error what a launcher is about to start. A home passed to trace_note_home is
 * kept until trace_start prints it ahead of the program, line and manner of the start, so the note
 * must come first. Each switch is read from the environment once, at first use, and later changes
 * have no effect.
 */
#include "child_trace.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "env_switch.h"
#include "modulename.h"

namespace {

struct HomeNote {
  std::string home;
  int levels = 0;
};

// Empty until a home is noted; a later note replaces it.
std::optional<HomeNote> &noted() {
  static std::optional<HomeNote> home;
  return home;
}

std::string programName(const std::optional<std::string> &path) {
  if (!path)
    return "launcher";
  // Without a separator, npos + 1 wraps to 0 and the whole path is kept; C:\bin\Vek.exe gives Vek.
  std::string name = path->substr(path->find_last_of("\\/") + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos)
    name.erase(dot);
  return name;
}

}  // namespace

bool trace_enabled() {
  static bool enabled = switch_is_on(std::getenv("VEK_FE_DEBUG")) || dry_run();
  return enabled;
}

bool dry_run() {
  static bool dry = switch_is_on(std::getenv("VEK_FE_DRYRUN"));
  return dry;
}

void trace_note_home(std::string_view home, int levels) {
  if (trace_enabled())
    noted() = HomeNote{std::string(home), levels};
}

void trace_start(const StartTrace &start) {
  if (!trace_enabled())
    return;
  std::optional<std::string> self = running_program_path();
  std::string name = programName(self);
  // Output already buffered on stdout goes out before the trace.
  std::fflush(stdout);
  if (const auto &home = noted()) {
    std::fprintf(stderr, "%s: home %s: this program's path %s without its last %d names%s\n",
                 name.c_str(), home->home.c_str(), self ? self->c_str() : "(unknown)", home->levels,
                 home->home.find(' ') == std::string::npos && self &&
                         self->find(' ') != std::string::npos
                     ? " (short form: the path holds blanks)"
                     : "");
  }
  std::fprintf(stderr, "%s: program %s (%s)\n", name.c_str(), start.program.c_str(),
               start.found.c_str());
  std::fprintf(stderr, "%s: line %s\n", name.c_str(), start.line.c_str());
  std::fprintf(stderr, "%s: start %s\n", name.c_str(), start.how.c_str());
  if (dry_run())
    std::fprintf(stderr, "%s: dry run (VEK_FE_DRYRUN), nothing started\n", name.c_str());
  std::fflush(stderr);
}

void trace_line(std::string_view text) {
  if (!trace_enabled())
    return;
  std::string name = programName(running_program_path());
  // A view need not end in NUL, so its length is passed as the precision.
  std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}
