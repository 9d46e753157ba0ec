// The installation home from getVEKHOME or getVEKHOMElong, owned by an object
// that frees it.
#ifndef VEK_GNUWIN32_OWNED_HOME_H
#define VEK_GNUWIN32_OWNED_HOME_H

#include <memory>

#include "vekhome.h"

struct HomeRelease {
  void operator()(char *home) const { freeVEKHOME(home); }
};

/// The home, freed with freeVEKHOME when the owner is destroyed; null if none
/// was found.
using OwnedHome = std::unique_ptr<char, HomeRelease>;

struct LongHomeRelease {
  void operator()(char *home) const { freeVEKHOMElong(home); }
};

/// The home in long form, freed with freeVEKHOMElong when the owner is
/// destroyed.
using OwnedLongHome = std::unique_ptr<char, LongHomeRelease>;

#endif
