// "-V:TAG" as the dispatcher's first argument: which of the installed
// versions that the registry records is started, chosen by the start of its
// version number.
#ifndef VEK_FRONT_ENDS_VEKFE_VERSION_H
#define VEK_FRONT_ENDS_VEKFE_VERSION_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a first argument that chooses a version begins with.
inline constexpr std::string_view kFeVersionPrefix = "-V:";

/// Whose records a version comes from; the user's are read first.
enum class RecordScope { User, Machine };

/// One version key below a product key: its name and its "InstallPath".
struct VersionRecord {
  std::string label;  ///< the key's name, such as "4.6.0 Pre-release"
  std::string home;   ///< its InstallPath; empty when it has none
  RecordScope scope = RecordScope::User;
  bool homeFound = false;  ///< the home is an existing folder (once looked at)
};

/// The arguments after "-V:TAG": the program name, then argv[2] on, so that
/// the dispatcher's own options ("--arch" included) are read from them as
/// from a first argument. Empty (false) when argv[1] does not begin with -V:.
class VersionRequest {
 public:
  VersionRequest() = default;
  VersionRequest(int argc, char **argv);
  explicit operator bool() const { return tag_.has_value(); }
  /// What follows "-V:"; may be empty.
  const std::string &tag() const { return *tag_; }
  int argc() const { return static_cast<int>(args_.size()) - 1; }
  char **argv() { return args_.data(); }

 private:
  std::optional<std::string> tag_;
  std::vector<char *> args_;  ///< null-terminated, pointing into the caller's vector
};

/// The version number of a label: its text before the first blank ("4.6.0"
/// of "4.6.0 Pre-release").
std::string_view label_version(std::string_view label);

/// True when version is tag, or begins with tag followed by a point: "4" and
/// "4.6" match 4.6.1, "4.6.1" matches it, "4.61" and "4.6.10" do not.
/// Letters compare without regard to case; an empty tag matches nothing.
bool version_matches(std::string_view version, std::string_view tag);

/// Less than, equal to or greater than 0 as version a is older than, as old
/// as, or newer than b: point-separated components compared one by one, as
/// numbers when both are digits, else as texts; a version that goes on after
/// the other's last component is newer (4.6.0 after 4.6).
int compare_versions(std::string_view a, std::string_view b);

/// records in the order in which they are listed and chosen: the newest
/// version first; among equal versions the user's before the machine's, and
/// otherwise as read.
std::vector<VersionRecord> newest_first(std::vector<VersionRecord> records);

enum class VersionOutcome {
  Chosen,          ///< start program
  EmptyTag,        ///< "-V:" alone
  NoMatch,         ///< no record's version matches the tag
  HomeMissing,     ///< the chosen record's home is not there, or not an absolute path
  ProgramMissing,  ///< the chosen record's home lacks the program
};

struct VersionChoice {
  VersionOutcome outcome = VersionOutcome::NoMatch;
  std::optional<VersionRecord> record;  ///< the newest that matches (but for EmptyTag, NoMatch)
  std::string program;                  ///< what would start: record's home\bin\ARCH\Vek.exe
  std::vector<std::string> candidates;  ///< the labels that match, the newest first
};

/// Chooses among records (as read) the newest whose version matches tag, and
/// checks it: its home an absolute path, and isFile true of the program it
/// would start (Vekscript.exe when script, else Vek.exe, in bin\arch). When
/// the program is not there, the record's homeFound tells a missing home from
/// a home without the program.
VersionChoice choose_version(const std::vector<VersionRecord> &records, std::string_view tag,
                             std::string_view arch, bool script,
                             const std::function<bool(const std::string &)> &isFile);

/// The report, line ends included, of a choice that starts nothing: what was
/// asked (-V:tag) and why nothing matches or the chosen record cannot run,
/// then every record, the newest first, with its home and scope (or that
/// none is recorded).
std::string version_refusal_message(const VersionChoice &choice, std::string_view tag,
                                    const std::vector<VersionRecord> &records);

/// For VEK_FE_DEBUG: which record was chosen and why, in one line.
std::string version_choice_note(const VersionChoice &choice, std::string_view tag,
                                std::size_t recordCount);

#endif
