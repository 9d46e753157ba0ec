// Whether a test that shows windows can run here: the test run's Xvfb, and a
// screen that the prefix's user32 opened.
#ifndef VEK_TESTS_HARNESS_DISPLAY_H
#define VEK_TESTS_HARNESS_DISPLAY_H

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

/// Why windows cannot be shown here ("no display", "no screen"), or
/// std::nullopt if they can. A display is DISPLAY (not empty) or
/// VEK_TEST_DISPLAY; the prefix's user32 opens it only if it was there when
/// the prefix's processes started, so the screen is asked for too.
inline std::optional<std::string> missing_display() {
  const char *display = std::getenv("DISPLAY");
  if ((!display || !*display) && !std::getenv("VEK_TEST_DISPLAY"))
    return "no display";
  if (!GetSystemMetrics(SM_CXSCREEN))
    return "no screen";
  return std::nullopt;
}

#endif
