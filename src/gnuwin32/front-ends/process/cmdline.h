// The report of a command line that would break its bound.
#ifndef VEK_FRONT_ENDS_CMDLINE_H
#define VEK_FRONT_ENDS_CMDLINE_H

#include "exit_status.h"

/// Writes "command line too long\n" to standard error and returns kLineTooLong.
int report_line_too_long();

#endif
