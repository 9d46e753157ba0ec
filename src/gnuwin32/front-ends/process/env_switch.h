// Environment variables that switch something on (VEK_FE_DEBUG, VEK_FE_DRYRUN):
// which values mean off, so that a job can set one to 0 to turn it off.
#ifndef VEK_FRONT_ENDS_ENV_SWITCH_H
#define VEK_FRONT_ENDS_ENV_SWITCH_H

/// True when value, a switch variable's value or null when it is unset, turns
/// the switch on. Off: unset, empty, and "0", "false", "no" or "off" in any
/// case; blanks and tabs around the value are left out ("set X=0 && ..." at
/// the command interpreter leaves one). Any other value is on.
bool switch_is_on(const char *value);

#endif
