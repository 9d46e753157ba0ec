// VEK_FE_DEBUG and VEK_FE_DRYRUN: what a launcher is about to start, written
// to standard error before the start, and a run that starts nothing.
#ifndef VEK_FRONT_ENDS_CHILD_TRACE_H
#define VEK_FRONT_ENDS_CHILD_TRACE_H

#include <string>
#include <string_view>

/// True when VEK_FE_DEBUG or VEK_FE_DRYRUN is on (set to a value other than
/// those that mean off: empty, 0, false, no, off).
bool trace_enabled();

/// True when VEK_FE_DRYRUN is on: starts are written down, not made.
bool dry_run();

/// Notes the installation home and how it was found (levels: how many names
/// were taken off the running program's path), for the trace of later starts.
void trace_note_home(std::string_view home, int levels);

/// What one start does, for the trace.
struct StartTrace {
  std::string program;  ///< the file that runs, or the name that was looked for
  std::string found;    ///< how the program was found
  std::string line;     ///< the full command line, exactly as it is handed over
  std::string how;      ///< how it is started
};

/// Writes the home noted before (if any) and the start to standard error, each
/// line after the running program's name; nothing unless trace_enabled().
void trace_start(const StartTrace &start);

/// Writes one more line of the trace, after the running program's name;
/// nothing unless trace_enabled().
void trace_line(std::string_view text);

#endif
