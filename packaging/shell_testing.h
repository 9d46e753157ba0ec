// Test support for what the packages put into the shell: known folders and
// the shortcuts of the Start menu.
#ifndef VEK_PACKAGING_SHELL_TESTING_H
#define VEK_PACKAGING_SHELL_TESTING_H

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <utility>

/// The known folder id (made when missing); empty when the shell has none.
std::wstring knownFolder(REFKNOWNFOLDERID id);

/// The program a shortcut starts and the folder it starts in; empty when it
/// cannot be read. The program is read from the link's item list, whose names
/// are UTF-16: Wine reads the link's other copy of the path in the reader's
/// code page, which garbles non-ASCII names here. COM must be initialised.
std::pair<std::wstring, std::wstring> shortcutTarget(const std::wstring &lnk);

#endif
