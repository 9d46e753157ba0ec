// The user's directory from getVekUser or ShellGetPersonalDirectory, owned by
// an object that releases it.
#ifndef VEK_GNUWIN32_OWNED_USER_H
#define VEK_GNUWIN32_OWNED_USER_H

#include <memory>

#include "shext.h"

struct UserRelease {
  void operator()(char *dir) const { freeVekUser(dir); }
};

/// The directory, freed with freeVekUser when the owner is destroyed; null if
/// none was found.
using OwnedUser = std::unique_ptr<char, UserRelease>;

#endif
