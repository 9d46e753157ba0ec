// The dispatcher's and the launchers' own exit statuses, kept apart from the
// statuses of the children they pass on. Several share a number: each name
// says why a program ends, the number is what its callers have always seen.
#ifndef VEK_FRONT_ENDS_EXIT_STATUS_H
#define VEK_FRONT_ENDS_EXIT_STATUS_H

// kInstallationProblem (1) and kFatalError (2): the startup library's own.
#include "startup_status.h"

/// The program did what it was asked (the help or the usage text included).
inline constexpr int kSucceeded = 0;

// Any launcher.

/// When the new PATH cannot be allocated or would be longer than an
/// environment value can be.
inline constexpr int kPathTooLong = 4;
/// For a command line that would exceed its bound.
inline constexpr int kLineTooLong = 27;
/// When a program cannot be started at all (the command interpreter's own
/// status for a program it cannot find).
inline constexpr int kRunNotStarted = 9009;
/// For an argument that the command interpreter cannot pass on unchanged, and
/// for one that holds a lone UTF-16 surrogate.
inline constexpr int kArgumentRefused = 1;
/// When the installation home holds a ';', which would split the commands'
/// PATH, and has no short form without one.
inline constexpr int kHomeSplitsPath = 30;
/// When the launcher cannot wait for its child (which the job then ends with
/// the launcher).
inline constexpr int kChildWaitFailed = 28;
/// When the child has ended but its exit status cannot be read.
inline constexpr int kChildStatusUnknown = 29;
/// When memory runs out before anything was started.
inline constexpr int kOutOfMemory = 1;

// The dispatcher's commands and batch mode.

/// "texify" without a file name: its usage line.
inline constexpr int kTexifyUsage = 1;
/// Batch mode without an input file it can read (none named, one that cannot
/// be read, one whose name holds a double quote).
inline constexpr int kBatchNoInput = 1;
/// Batch mode without an output file it may write (it cannot be opened, or it
/// is the input file itself).
inline constexpr int kBatchNoOutput = 2;
/// Batch mode when Vekterm cannot be started.
inline constexpr int kBatchNotStarted = 3;

// Vekfe, the architecture dispatcher.

/// For an architecture that the dispatcher refuses (by --arch or VEK_ARCH).
inline constexpr int kFeBadArch = 1;
/// When the program to start is the dispatcher's own file under another name.
inline constexpr int kFeStartsItself = 1;
/// When no installation home can be found above the dispatcher.
inline constexpr int kFeNoHome = 1;
/// When an engine library that the program to start loads is missing from
/// its architecture folder.
inline constexpr int kFeEngineMissing = 31;
/// When "-V:TAG" chooses no installed version that can be started (none
/// matches, its home or its program is missing, or TAG is empty).
inline constexpr int kFeNoSuchVersion = 32;

// The engine's front-ends, Vekterm and Vekgui.

/// When the engine library is not of the front-end's own version.
inline constexpr int kEngineVersionMismatch = 1;
/// When Vekgui's console window cannot be set up.
inline constexpr int kGuiSetupFailed = 1;
/// What a winpty probe that cannot be run stands for: anything but success.
inline constexpr int kWinptyAbsent = 1;

// open.

/// Added to the system's number (at most 32) of the last file that could not
/// be opened.
inline constexpr int kOpenFailureOffset = 32;

// VekSetReg.

/// For an unknown argument, or /List with another option: nothing is written.
inline constexpr int kRegUsageError = 1;
/// When the record could not be written (or only in part), or the home found.
inline constexpr int kRegWriteFailed = 1;
/// When /U finds no record to remove.
inline constexpr int kRegNotRegistered = 1;
/// When /List cannot read one of the product keys (the others are listed).
inline constexpr int kRegListIncomplete = 1;

#endif
