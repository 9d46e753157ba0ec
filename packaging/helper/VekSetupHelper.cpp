// VekSetupHelper: the steps of the installer and the uninstaller that NSIS's
// strings cannot hold (they end at 1,024 characters: a PATH is longer) or
// that need the system's hashing and shell. The installer and the
// uninstaller carry it and run it from their temporary folder.
//
//   VekSetupHelper path-add user|machine FOLDER
//   VekSetupHelper path-remove user|machine FOLDER
//   VekSetupHelper foreign FOLDER NEW-MANIFEST
//   VekSetupHelper in-use FOLDER MANIFEST
//   VekSetupHelper record FOLDER NEW-MANIFEST
//   VekSetupHelper remove FOLDER
//   VekSetupHelper shortcut LINK TARGET
//   VekSetupHelper unshortcut LINK FOLDER
//
// Statuses: helper_status.h. What it found or why it failed: standard output.
#include <windows.h>

#include <cwchar>
#include <string>

#include "environment_path.h"
#include "helper_output.h"
#include "helper_status.h"
#include "installed_files.h"
#include "shortcuts.h"

namespace {

int run(int argc, wchar_t **argv) {
  if (argc != 4)
    return kHelperUsage;
  const std::wstring command = argv[1];
  const std::wstring first = argv[2];
  const std::wstring second = argv[3];
  if (command == L"path-add" || command == L"path-remove") {
    if (first != L"user" && first != L"machine")
      return kHelperUsage;
    PathScope scope = first == L"user" ? PathScope::User : PathScope::Machine;
    return command == L"path-add" ? add_to_path(scope, second) : remove_from_path(scope, second);
  }
  if (command == L"foreign")
    return find_foreign_files(first, second);
  if (command == L"in-use")
    return find_files_in_use(first, second);
  if (command == L"record")
    return record_installation(first, second);
  if (command == L"shortcut")
    return make_shortcut(first, second);
  if (command == L"unshortcut")
    return remove_own_shortcut(first, second);
  return kHelperUsage;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"remove") == 0)
    return remove_installation(argv[2]);
  int status = run(argc, argv);
  if (status == kHelperUsage)
    say(L"VekSetupHelper: unknown command or arguments");
  return status;
}
