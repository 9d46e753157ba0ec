// The front-ends' version text, "MAJOR.MINOR", which the engine's must match.
#include <cstdio>

#include "appmain.h"
#include "vekversion.h"

namespace {

char versionText[25];

}  // namespace

char *getVekVersion(void) {
  std::snprintf(versionText, sizeof versionText, "%s.%s", kVekMajor, kVekMinor);
  return versionText;
}
