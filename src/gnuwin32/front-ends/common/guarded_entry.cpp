/*
 * Puts the caller's message on standard error unchanged, adding no newline.
 */
#include "guarded_entry.h"

#include <cstdio>

void report_out_of_memory(const char *message) noexcept { std::fputs(message, stderr); }
