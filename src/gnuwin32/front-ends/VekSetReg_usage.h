// VekSetReg's usage text: the one source of it, for VekSetReg and its tests.
#ifndef VEK_FRONT_ENDS_VEKSETREG_USAGE_H
#define VEK_FRONT_ENDS_VEKSETREG_USAGE_H

/// What "VekSetReg /?" (or -h, --help) writes.
inline constexpr char kVekSetRegUsage[] =
    "Usage: VekSetReg [/U] [/Personal]\n"
    "       VekSetReg /List\n"
    "\n"
    "Records this installation of Vek in the registry, or removes the record.\n"
    "  /U          remove the record instead of writing it\n"
    "  /Personal   for the current user only, instead of for all users\n"
    "  /List       list the installations registered for all users and for the\n"
    "              current user, and write nothing\n";

#endif
