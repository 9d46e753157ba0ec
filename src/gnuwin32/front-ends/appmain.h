// The body of each engine front-end, called by the shared entry WinMain
// (graphappmain.cpp) or, in the script runner, by main.
#ifndef VEK_FRONT_ENDS_APPMAIN_H
#define VEK_FRONT_ENDS_APPMAIN_H

/// Runs the front-end with the argument vector, argv[0] the program path.
/// Returns when the engine's loop returns (0), or with the winpty run's result
/// after a restart; failures end the process with status 1.
int AppMain(int argc, char **argv);

/// The front-end's own version, "4.6.0", in a static buffer of 25 bytes.
char *getVekVersion(void);

#endif
