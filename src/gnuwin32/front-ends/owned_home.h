// The installation home from getVEKHOME, owned by an object that releases it.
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

/// getVEKHOME(levels) in an owner; noted for the trace of later starts.
OwnedHome take_home(int levels);

#endif
