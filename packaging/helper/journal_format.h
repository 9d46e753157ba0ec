// The journal that the installer and the uninstaller keep in the installation
// folder while they change the machine: what was there before each change
// (files set aside, registry keys, the PATH value, shortcuts, folders), so
// that a later run can take an unfinished installation back, or finish an
// unfinished uninstall. Text, one record a line, fields split by tabs and
// escaped; its last line is "end", so a journal cut short is never taken for
// a whole one.
#ifndef VEK_PACKAGING_HELPER_JOURNAL_FORMAT_H
#define VEK_PACKAGING_HELPER_JOURNAL_FORMAT_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One registry value as it was: its key below the hive, name, type and bytes.
struct JournalValue {
  std::string key;
  std::string name;
  unsigned long type = 0;
  std::string data;
  bool operator==(const JournalValue &) const = default;
};

/// A file that the run writes, and what stood there before: 'A' absent (a
/// take-back removes it), '=' the same bytes as the new file, 'S' other bytes,
/// saved in the journal's folder as aside (a take-back puts them back).
struct JournalFile {
  char state = 'A';
  std::string path;  ///< below the installation folder
  std::string sha256;
  bool operator==(const JournalFile &) const = default;
};

/// A shortcut as it was: absent (aside empty), or saved as aside.
struct JournalLink {
  std::string path;
  std::string aside;
  bool folderExisted = false;
  bool operator==(const JournalLink &) const = default;
};

struct Journal {
  std::string kind;  ///< "install" or "uninstall"
  std::string hive;  ///< "user" or "machine"
  std::string
      made;  ///< the topmost folder the run made (the installation folder or above), or empty
  std::vector<std::string> keys;           ///< keys below the hive that were there
  std::vector<std::string> absentKeys;     ///< keys below the hive that were not
  std::vector<std::string> absentParents;  ///< keys above them that were not (removed once empty)
  std::vector<JournalValue> values;        ///< every value of the keys that were there
  std::optional<JournalValue> path;        ///< the PATH value (key and name as read); none: absent
  std::vector<JournalLink> links;
  std::vector<JournalFile> files;
  std::vector<std::string> folders;  ///< folders below the installation folder that were there
  std::vector<std::pair<std::string, std::string>> notes;  ///< named values of the uninstaller's
  bool operator==(const Journal &) const = default;
};

/// The journal's text.
std::string format_journal(const Journal &journal);

/// The journal of the text; nullopt when it is not one, or is cut short.
std::optional<Journal> parse_journal(std::string_view text);

/// The value of a note, or empty.
std::string journal_note(const Journal &journal, std::string_view name);

#endif
