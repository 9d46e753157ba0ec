// The script runner's usage text: the one source of it, for Vekscript and its
// tests.
#ifndef VEK_UNIX_SCRIPT_USAGE_H
#define VEK_UNIX_SCRIPT_USAGE_H

/// What "Vekscript --help" (or Vekscript without a file) writes.
inline constexpr char kVekscriptUsage[] =
    "Usage: Vekscript [options] file [args]\n"
    "   or: Vekscript [options] -e expr [-e expr2 ...] [args]\n"
    "A binary front-end to Vek, for use in scripting applications.\n"
    "\n"
    "Options:\n"
    "  --help              Print usage and exit\n"
    "  --version           Print version and exit\n"
    "  --verbose           Print information on progress\n"
    "  --default-packages=LIST  Attach these packages on startup;\n"
    "                        a comma-separated LIST of package names, or 'NULL'\n"
    "and options to Vek (in addition to --no-echo --no-restore), for example:\n"
    "  --save              Do save workspace at the end of the session\n"
    "  --no-environ        Don't read the site and user environment files\n"
    "  --no-site-file      Don't read the site-wide Vekprofile\n"
    "  --no-init-file      Don't read the user Vek profile\n"
    "  --restore           Do restore previously saved objects at startup\n"
    "  --vanilla           Combine --no-save, --no-restore, --no-site-file,\n"
    "                        --no-init-file and --no-environ\n"
    "\n"
    "Expressions (one or more '-e <expr>') may be used *instead* of 'file'.\n"
    "Any additional 'args' can be accessed from Vek via 'commandArgs(TRUE)'.\n"
    "See also  ?Vekscript  from within Vek.\n";

#endif
