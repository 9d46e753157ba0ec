// VekSetReg /List: the installations recorded under Software\Tarquel of the
// machine's and the current user's registry, read and never written.
#ifndef VEK_FRONT_ENDS_VEKSETREG_LIST_H
#define VEK_FRONT_ENDS_VEKSETREG_LIST_H

/// Writes, for each product key ("Vek", "Vek64") of each hive that holds a
/// record, one line per registered version: its label, its InstallPath,
/// whether that folder exists, and which one the key's "Current Version" and
/// "InstallPath" name. With nothing registered it says so. Returns 0, or 1
/// when a key that is there could not be read (a warning names it).
int list_installations();

#endif
