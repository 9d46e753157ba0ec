// What a start hands the child besides its plan: the output handle, the
// window, the console. Free of <windows.h>, so that the logic that builds a
// start is built and tested natively too.
#ifndef VEK_FRONT_ENDS_START_IO_H
#define VEK_FRONT_ENDS_START_IO_H

#include <string>

struct StartIo {
  /// Standard output and error for the child (both or neither); standard input
  /// stays this process's. A HANDLE, which is a void *: this header needs no
  /// <windows.h>.
  void *output = nullptr;
  /// A file (a HANDLE) cut to nothing once the child exists, before it runs,
  /// so that it keeps its earlier content when the child cannot start.
  void *emptiedWhenCreated = nullptr;
  /// Start-up information asks for the default window showing.
  bool showDefault = false;
  /// The child is the one the user deals with at the console: its Ctrl-C and
  /// Ctrl-Break no longer end this process, and a closed console waits for it
  /// (see console_events.h). False for a probe that runs unseen, after which
  /// this process goes on with its own work.
  bool leaveConsole = true;
  /// Where the reason goes when the child cannot be started (the system's text
  /// and error number), for the caller to report; kRunNotStarted is returned.
  /// Null: "unable to run" with the program and the reason on standard error.
  std::string *failure = nullptr;
};

#endif
