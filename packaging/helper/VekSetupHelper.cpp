// VekSetupHelper: the steps of the installer and the uninstaller that NSIS's
// strings cannot hold (they end at 1,024 characters: a PATH is longer) or
// that need the system's hashing and shell. The installer and the
// uninstaller carry it and run it from their temporary folder.
//
//   VekSetupHelper [/out=FILE] path-add user|machine FOLDER [would]
//   VekSetupHelper [/out=FILE] path-remove user|machine FOLDER [made]
//   VekSetupHelper [/out=FILE] first-vek
//   VekSetupHelper [/out=FILE] foreign FOLDER NEW-MANIFEST
//   VekSetupHelper [/out=FILE] in-use FOLDER MANIFEST
//   VekSetupHelper [/out=FILE] record FOLDER NEW-MANIFEST
//   VekSetupHelper [/out=FILE] remove FOLDER
//   VekSetupHelper [/out=FILE] check-list FOLDER
//   VekSetupHelper [/out=FILE] folder FOLDER
//   VekSetupHelper [/out=FILE] same-folder FOLDER FOLDER
//   VekSetupHelper [/out=FILE] journal-begin FOLDER user|machine NEW-MANIFEST MADE
//                              [key:KEY | parent:KEY | link:LINK ...]
//   VekSetupHelper [/out=FILE] place FOLDER NEW-MANIFEST
//   VekSetupHelper [/out=FILE] journal-end FOLDER
//   VekSetupHelper [/out=FILE] journal-recover FOLDER all|installation
//   VekSetupHelper [/out=FILE] journal-uninstall FOLDER user|machine MADE [NAME=VALUE ...]
//   VekSetupHelper [/out=FILE] journal-note FOLDER NAME
//   VekSetupHelper [/out=FILE] journal-clear FOLDER MADE
//   VekSetupHelper [/out=FILE] shortcut LINK TARGET [LINK TARGET ...]
//   VekSetupHelper [/out=FILE] unshortcut FOLDER LINK [LINK ...]
//   VekSetupHelper [/out=FILE] app-paths user|machine FOLDER
//   VekSetupHelper [/out=FILE] app-paths-remove user|machine FOLDER
//   VekSetupHelper [/out=FILE] terminal-profile user|machine FOLDER VERSION
//   VekSetupHelper [/out=FILE] terminal-profile-remove user|machine FOLDER VERSION
//
// Statuses: helper_status.h (the worst of the steps for several shortcuts).
// What it found or why it failed: standard output, or FILE. It is a
// window-less program without a console: a console would be made for each
// run of a console program from the installer, which costs as much again.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app_paths.h"
#include "environment_path.h"
#include "folder_identity.h"
#include "helper_output.h"
#include "helper_status.h"
#include "installed_files.h"
#include "journal.h"
#include "shortcuts.h"
#include "terminal_profile.h"

namespace {

int shortcuts(int argc, wchar_t **argv) {
  int status = kHelperDone;
  const bool make = std::wcscmp(argv[0], L"shortcut") == 0;
  if (make ? argc < 3 || argc % 2 == 0 : argc < 3)
    return kHelperUsage;
  for (int i = make ? 1 : 2; i < argc; i += make ? 2 : 1) {
    int one = make ? make_shortcut(argv[i], argv[i + 1]) : remove_own_shortcut(argv[i], argv[1]);
    if (one > status)
      status = one;
  }
  return status;
}

int removeFromPath(const std::wstring &scope, const std::wstring &folder, bool madeValue) {
  if (scope != L"user" && scope != L"machine")
    return kHelperUsage;
  return remove_from_path(scope == L"user" ? PathScope::User : PathScope::Machine, folder,
                          madeValue);
}

int terminalProfile(const std::wstring &command, const std::wstring &scope,
                    const std::wstring &folder, const std::wstring &version) {
  if (scope != L"user" && scope != L"machine")
    return kHelperUsage;
  PathScope which = scope == L"user" ? PathScope::User : PathScope::Machine;
  return command == L"terminal-profile" ? write_terminal_profile(which, folder, version)
                                        : remove_terminal_profile(which, folder, version);
}

bool isHive(const std::wstring &hive) { return hive == L"user" || hive == L"machine"; }

PathScope scopeOf(const std::wstring &hive) {
  return hive == L"user" ? PathScope::User : PathScope::Machine;
}

/// journal-begin's keys, parents and links, each with its prefix; "app-paths"
/// for the App Paths keys and "terminal-profile:VERSION" for that version's
/// fragment, which the helper knows.
int beginJournal(int argc, wchar_t **argv) {
  if (argc < 6 || !isHive(argv[3]))
    return kHelperUsage;
  std::vector<std::wstring> keys, parents, links;
  for (int i = 6; i < argc; i++) {
    const std::wstring arg = argv[i];
    if (arg.starts_with(L"key:"))
      keys.push_back(arg.substr(4));
    else if (arg.starts_with(L"parent:"))
      parents.push_back(arg.substr(7));
    else if (arg.starts_with(L"link:"))
      links.push_back(arg.substr(5));
    else if (arg == L"app-paths") {  // the keys that app-paths may change
      for (std::wstring &key : app_paths_keys())
        keys.push_back(std::move(key));
    } else if (arg.starts_with(L"terminal-profile:")) {  // the fragment of that version
      std::wstring path = terminal_profile_path(scopeOf(argv[3]), arg.substr(17));
      if (!path.empty())
        links.push_back(path);
    } else
      return kHelperUsage;
  }
  return begin_install_journal(argv[2], argv[3], argv[4], argv[5], keys, parents, links);
}

/// The journal's commands; -1 when the command is none of them.
int journalCommand(int argc, wchar_t **argv) {
  const std::wstring command = argv[1];
  if (command == L"journal-begin")
    return beginJournal(argc, argv);
  if (command == L"journal-uninstall") {
    if (argc < 5 || !isHive(argv[3]))
      return kHelperUsage;
    return begin_uninstall_journal(argv[2], argv[3], argv[4],
                                   std::vector<std::wstring>(argv + 5, argv + argc));
  }
  if (command == L"journal-recover" && argc == 4 &&
      (std::wcscmp(argv[3], L"all") == 0 || std::wcscmp(argv[3], L"installation") == 0))
    return recover_journal(argv[2], std::wcscmp(argv[3], L"all") == 0);
  if (command == L"journal-end" && argc == 3)
    return end_install_journal(argv[2]);
  if (command == L"journal-note" && argc == 4)
    return say_uninstall_note(argv[2], argv[3]);
  if (command == L"journal-clear" && argc == 4)
    return clear_uninstall_journal(argv[2], argv[3]);
  if (command == L"place" && argc == 4)
    return place_installed_files(argv[2], argv[3]);
  if (command.starts_with(L"journal-") || command == L"place")
    return kHelperUsage;
  return -1;
}

int run(int argc, wchar_t **argv) {
  if (argc >= 2)
    if (int status = journalCommand(argc, argv); status >= 0)
      return status;
  if (argc >= 2 &&
      (std::wcscmp(argv[1], L"shortcut") == 0 || std::wcscmp(argv[1], L"unshortcut") == 0))
    return shortcuts(argc - 1, argv + 1);
  if (argc == 2 && std::wcscmp(argv[1], L"first-vek") == 0)
    return say_first_vek_on_path();
  if (argc == 3 && std::wcscmp(argv[1], L"remove") == 0)
    return remove_installation(argv[2]);
  if (argc == 3 && std::wcscmp(argv[1], L"check-list") == 0)
    return check_installed_list(argv[2]);
  if (argc == 3 && std::wcscmp(argv[1], L"folder") == 0)
    return say_full_folder(argv[2]);
  if (argc == 5 && std::wcscmp(argv[1], L"path-remove") == 0 && std::wcscmp(argv[4], L"made") == 0)
    return removeFromPath(argv[2], argv[3], true);
  // What path-add would do, so that the installer records it before it does.
  if (argc == 5 && std::wcscmp(argv[1], L"path-add") == 0 && std::wcscmp(argv[4], L"would") == 0) {
    if (std::wcscmp(argv[2], L"user") != 0 && std::wcscmp(argv[2], L"machine") != 0)
      return kHelperUsage;
    return add_to_path(std::wcscmp(argv[2], L"user") == 0 ? PathScope::User : PathScope::Machine,
                       argv[3], false);
  }
  if (argc == 5 && (std::wcscmp(argv[1], L"terminal-profile") == 0 ||
                    std::wcscmp(argv[1], L"terminal-profile-remove") == 0))
    return terminalProfile(argv[1], argv[2], argv[3], argv[4]);
  if (argc != 4)
    return kHelperUsage;
  const std::wstring command = argv[1];
  const std::wstring first = argv[2];
  const std::wstring second = argv[3];
  if (command == L"app-paths" || command == L"app-paths-remove") {
    if (first != L"user" && first != L"machine")
      return kHelperUsage;
    PathScope scope = first == L"user" ? PathScope::User : PathScope::Machine;
    return command == L"app-paths" ? record_app_paths(scope, second)
                                   : unrecord_app_paths(scope, second);
  }
  if (command == L"path-add" || command == L"path-remove") {
    if (first != L"user" && first != L"machine")
      return kHelperUsage;
    PathScope scope = first == L"user" ? PathScope::User : PathScope::Machine;
    return command == L"path-add" ? add_to_path(scope, second)
                                  : remove_from_path(scope, second, false);
  }
  if (command == L"foreign")
    return find_foreign_files(first, second);
  if (command == L"in-use")
    return find_files_in_use(first, second);
  if (command == L"record")
    return record_installation(first, second);
  if (command == L"same-folder")
    return compare_folders(first, second);
  return kHelperUsage;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc >= 2 && std::wcsncmp(argv[1], L"/out=", 5) == 0) {
    if (!say_into(argv[1] + 5))
      return kHelperFailed;
    argv[1] = argv[0];
    argc--;
    argv++;
  }
  int status = run(argc, argv);
  if (status == kHelperUsage)
    say(L"VekSetupHelper: unknown command or arguments");
  return status;
}
