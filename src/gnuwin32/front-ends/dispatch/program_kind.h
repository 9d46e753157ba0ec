// How the program at the start of a command line is found.
#ifndef VEK_FRONT_ENDS_PROGRAM_KIND_H
#define VEK_FRONT_ENDS_PROGRAM_KIND_H

enum class ProgramKind {
  Installed,  ///< a program of the installation, named by its full path
  Named,      ///< a name to look up as the command interpreter would
};

#endif
