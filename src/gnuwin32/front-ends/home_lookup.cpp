/*
 * Looks up the home and notes it before handing ownership over.
 */
#include "home_lookup.h"

#include "child_trace.h"

OwnedHome take_home(int levels) {
  OwnedHome home(getVEKHOME(levels));
  // A failed lookup is returned as null, unnoted.
  if (home)
    trace_note_home(home.get(), levels);
  return home;
}
