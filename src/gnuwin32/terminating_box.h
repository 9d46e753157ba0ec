// The message box in which a program that cannot go on says why before it ends.
#ifndef VEK_GNUWIN32_TERMINATING_BOX_H
#define VEK_GNUWIN32_TERMINATING_BOX_H

#include <windows.h>

#include "system_function.h"

/// Shows text in a task-modal error box titled "Terminating", with no owner,
/// and returns once it is closed; shows nothing when user32 cannot be loaded.
/// user32 is loaded only here: importing it would cost every start of every
/// program for a box that almost never shows.
inline void show_terminating_box(const char *text) {
  if (auto box = system_function<decltype(&MessageBoxA)>("user32.dll", "MessageBoxA"))
    box(nullptr, text, "Terminating", MB_TASKMODAL | MB_ICONERROR | MB_OK);
}

#endif
