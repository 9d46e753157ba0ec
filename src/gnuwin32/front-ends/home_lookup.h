// The installation home as a launcher's entry takes it: found above the
// running program and noted for the trace of later starts.
#ifndef VEK_FRONT_ENDS_HOME_LOOKUP_H
#define VEK_FRONT_ENDS_HOME_LOOKUP_H

#include "owned_home.h"

/// getVEKHOME(levels) in an owner, noted (trace_note_home) for the trace of
/// later starts; holds null if no home was found.
OwnedHome take_home(int levels);

#endif
