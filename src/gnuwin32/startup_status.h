// The exit statuses with which the startup library itself ends a program; the
// launchers' table (exit_status.h) holds them with its own.
#ifndef VEK_GNUWIN32_STARTUP_STATUS_H
#define VEK_GNUWIN32_STARTUP_STATUS_H

/// After the "Installation problem" box: the program's path has fewer folders
/// than the home lies above it.
inline constexpr int kInstallationProblem = 1;
/// After a "FATAL ERROR:" line (Vek_Suicide, the environment file's reader).
inline constexpr int kFatalError = 2;

#endif
