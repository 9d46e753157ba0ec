// The installation home from getVEKHOME or getVEKHOMElong, owned by an object
// that releases it.
#ifndef VEK_FRONT_ENDS_OWNED_HOME_H
#define VEK_FRONT_ENDS_OWNED_HOME_H

#include <memory>

#include "vekhome.h"

struct HomeRelease {
  void operator()(char *home) const { freeVEKHOME(home); }
};

/// The home, released with freeVEKHOME when the owner goes; null when none
/// was found.
using OwnedHome = std::unique_ptr<char, HomeRelease>;

struct LongHomeRelease {
  void operator()(char *home) const { freeVEKHOMElong(home); }
};

/// The home in long form, released with freeVEKHOMElong when the owner goes.
using OwnedLongHome = std::unique_ptr<char, LongHomeRelease>;

/// getVEKHOME(levels) in an owner; noted for the trace of later starts.
OwnedHome take_home(int levels);

#endif
