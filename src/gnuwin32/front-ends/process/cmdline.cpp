/*
 * Pairs the overlong-line message with the exit status callers can return.
 */
#include "cmdline.h"

#include <cstdio>

int report_line_too_long() {
  std::fputs("command line too long\n", stderr);
  return kLineTooLong;
}
