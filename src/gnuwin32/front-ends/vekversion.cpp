// The front-ends' version text, "MAJOR.MINOR", which the engine's must match.
#include "vekversion.h"

#include <cstdio>

#include "appmain.h"

namespace {

char versionText[25];

}  // namespace

char *getVekVersion(void) {
  std::snprintf(versionText, sizeof versionText, "%s.%s", kVekMajor, kVekMinor);
  return versionText;
}
