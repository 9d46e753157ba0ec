// Which values of a switch variable turn it on.
#include "env_switch.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvSwitch, ZeroFalseNoOffAndEmptyAreOff) {
  EXPECT_FALSE(switch_is_on(nullptr));
  for (const char *off :
       {"", "0", "false", "no", "off", "FALSE", "No", "OFF", "0 ", " off\t", "   "})
    EXPECT_FALSE(switch_is_on(off)) << '"' << off << '"';
  for (const char *on :
       {"1", "yes", "true", "on", "x", "00", "0x", "nope", "offline", "-1", "\"0\"", "o f f"})
    EXPECT_TRUE(switch_is_on(on)) << '"' << on << '"';
}

}  // namespace
