// The dispatcher's and the launchers' own exit statuses, kept apart from the
// statuses of the children they pass on.
#ifndef VEK_FRONT_ENDS_EXIT_STATUS_H
#define VEK_FRONT_ENDS_EXIT_STATUS_H

/// When the new PATH cannot be allocated or would be longer than an
/// environment value can be.
inline constexpr int kPathTooLong = 4;
/// For a command line that would exceed its bound.
inline constexpr int kLineTooLong = 27;
/// When a program cannot be started at all (the command interpreter's own
/// status for a program it cannot find).
inline constexpr int kRunNotStarted = 9009;
/// Batch mode without an input file it can read.
inline constexpr int kBatchNoInput = 1;
/// For an argument that the command interpreter cannot pass on unchanged.
inline constexpr int kArgumentRefused = 1;
/// When the launcher cannot wait for its child (which the job then ends with
/// the launcher).
inline constexpr int kChildWaitFailed = 28;
/// When the child has ended but its exit status cannot be read.
inline constexpr int kChildStatusUnknown = 29;
/// For an architecture that the dispatcher refuses.
inline constexpr int kFeBadArch = 1;

#endif
