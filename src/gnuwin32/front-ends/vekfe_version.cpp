/*
 * Parses a first argument that begins with -V:, picks the newest recorded version that its tag
 * matches, and words the report or trace line about that pick. The registry and the disk are not
 * read here: records arrive as a vector and the file check as a callback. choose_version sorts a
 * copy through newest_first, filters it with version_matches and returns a VersionChoice, which
 * version_refusal_message and version_choice_note then turn into text. A refusal is only accurate
 * once the caller has filled homeFound in the records, both before choosing and before reporting.
 */
#include "vekfe_version.h"

#include <algorithm>
#include <cctype>

#include "ascii_case.h"
#include "path_separator.h"
#include "vekfe_line.h"

namespace {

// An empty component, as in "4..6", is not a number and so goes to compareTexts. The cast keeps
// bytes above 0x7f from reaching isdigit as negative values, which is undefined.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

/// Compares two runs of digits by value, however long they are.
int compareNumbers(std::string_view a, std::string_view b) {
  // A run of zeros only gives npos, which min turns into the whole length, so "0" and "00" both
  // become empty and equal.
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  // Without leading zeros the longer run is the larger number, so 10 beats 9 and nothing is
  // converted that could overflow.
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// Ignores case, as version_matches does; when one text begins the other, the shorter is older: "6"
// before "6rc".
int compareTexts(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); i++) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

/// The next point-separated component of version, taken off its front.
std::string_view takeComponent(std::string_view &version) {
  std::size_t point = version.find('.');
  std::string_view component = version.substr(0, point);
  // Removes the point along with the component; the last component leaves version empty, which
  // ends the loop in compare_versions.
  version.remove_prefix(point == std::string_view::npos ? version.size() : point + 1);
  return component;
}

/// A drive's "C:\..." or a share's "\\server\...": a home that does not
/// depend on the current drive or folder.
bool isAbsolute(std::string_view path) {
  // "C:home" and "\home" fail here, since they depend on a current folder or drive.
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      is_path_separator(path[2]))
    return true;
  return path.size() >= 3 && is_path_separator(path[0]) && is_path_separator(path[1]) &&
         !is_path_separator(path[2]);
}

/// home without trailing separators, but for a drive's root ("C:\").
std::string trimmedHome(std::string_view home) {
  while (home.size() > 3 && is_path_separator(home.back()))
    home.remove_suffix(1);
  return std::string(home);
}

/// tag as a message shows it: a control character (a line break that would
/// start a line of its own, an escape sequence) as \xNN.
std::string shown(std::string_view tag) {
  // Bytes are taken as unsigned so that those of UTF-8 letters, all above 0x7f, pass unchanged; an
  // escape, 0x1b, becomes \x1b from its high and low four bits.
  std::string text;
  for (unsigned char c : tag) {
    if (c < 0x20 || c == 0x7f) {
      const char *digits = "0123456789abcdef";
      text += "\\x";
      text += digits[c >> 4];
      text += digits[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

const char *scopeName(RecordScope scope) {
  return scope == RecordScope::User ? "the current user" : "all users";
}

// width must be at least the label's length, or the subtraction wraps round; recordList passes the
// longest label's.
std::string recordLine(const VersionRecord &record, std::size_t width) {
  std::string line = "  " + record.label + std::string(width - record.label.size(), ' ');
  line += "  " + (record.home.empty() ? std::string("(no InstallPath)") : record.home);
  line += "  (for " + std::string(scopeName(record.scope));
  if (!record.home.empty() && !record.homeFound)
    line += ", folder missing";
  return line + ")\n";
}

std::string recordList(const std::vector<VersionRecord> &records) {
  if (records.empty())
    return "no version of Vek is recorded (Software\\Tarquel\\Vek64), neither for the current "
           "user nor for all users\n";
  std::size_t width = 0;
  for (const VersionRecord &record : records)
    width = std::max(width, record.label.size());
  std::string list = "installed versions of Vek, the newest first:\n";
  for (const VersionRecord &record : newest_first(records))
    list += recordLine(record, width);
  return list;
}

/// Why the chosen record starts nothing, in the words of the report.
std::string refusalReason(const VersionChoice &choice, std::string_view asked) {
  // Needs choice.record to be set, as it is for both outcomes that lead here. HomeMissing covers
  // three cases, told apart below in order: no home, a relative one, a missing folder.
  const VersionRecord &record = *choice.record;
  std::string which = std::string(asked) + ": version " + record.label + " (recorded for " +
                      scopeName(record.scope) + ")";
  if (choice.outcome == VersionOutcome::ProgramMissing)
    return which + " has no " + choice.program + "\n";
  if (record.home.empty())
    return which + " has no InstallPath\n";
  if (!isAbsolute(record.home))
    return which + " names the home " + record.home + ", which is not an absolute path\n";
  return which + " is recorded at " + record.home + ", which is missing\n";
}

}  // namespace

VersionRequest::VersionRequest(int argc, char **argv) {
  if (argc < 2 || std::string_view(argv[1]).substr(0, kFeVersionPrefix.size()) != kFeVersionPrefix)
    return;
  // "-V:" alone still sets tag_, to an empty string, so the request counts as made and
  // choose_version can answer EmptyTag.
  tag_ = std::string(argv[1] + kFeVersionPrefix.size());
  args_.push_back(argv[0]);
  // Skips argv[1]: Vek.exe -V:4.6 --arch 32 becomes Vek.exe --arch 32, with argc() 3 because the
  // final null is not counted.
  args_.insert(args_.end(), argv + 2, argv + argc);
  args_.push_back(nullptr);
}

std::string_view label_version(std::string_view label) { return label.substr(0, label.find(' ')); }

bool version_matches(std::string_view version, std::string_view tag) {
  if (tag.empty() || version.size() < tag.size())
    return false;
  if (!equals_ignoring_case(version.substr(0, tag.size()), tag))
    return false;
  // The length test comes first, so the index is in range when it is read.
  return version.size() == tag.size() || version[tag.size()] == '.';
}

int compare_versions(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    std::string_view x = takeComponent(a), y = takeComponent(b);
    // Numbers make 4.10 newer than 4.9, which a comparison as text would reverse.
    int order = allDigits(x) && allDigits(y) ? compareNumbers(x, y) : compareTexts(x, y);
    if (order != 0)
      return order;
  }
  return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
}

std::vector<VersionRecord> newest_first(std::vector<VersionRecord> records) {
  // Only the label's part before the blank is compared, so "4.6.0" and "4.6.0 Pre-release" tie;
  // scope then decides, and the stable sort keeps the order read within one scope.
  std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
    int order = compare_versions(label_version(a.label), label_version(b.label));
    if (order != 0)
      return order > 0;
    return a.scope == RecordScope::User && b.scope == RecordScope::Machine;
  });
  return records;
}

VersionChoice choose_version(const std::vector<VersionRecord> &records, std::string_view tag,
                             std::string_view arch, bool script,
                             const std::function<bool(const std::string &)> &isFile) {
  VersionChoice choice;
  if (tag.empty()) {
    choice.outcome = VersionOutcome::EmptyTag;
    return choice;
  }
  for (const VersionRecord &record : newest_first(records))
    if (version_matches(label_version(record.label), tag)) {
      // The list is sorted, so the first match is the newest; later ones are only noted as
      // candidates. If the chosen one cannot start, no older match is tried in its place.
      if (!choice.record)
        choice.record = record;
      choice.candidates.push_back(record.label);
    }
  if (!choice.record)
    return choice;
  VersionRecord &chosen = *choice.record;
  // Changes the choice's own copy, so the caller's records keep the home as it was read.
  chosen.home = trimmedHome(chosen.home);
  if (chosen.home.empty() || !isAbsolute(chosen.home)) {
    choice.outcome = VersionOutcome::HomeMissing;
    return choice;
  }
  // The program's presence answers for its home's: a start looks at no more.
  choice.program = fe_program_path(chosen.home, arch, script);
  // homeFound matters only when the program is absent. Left at its default of false, it gives
  // HomeMissing even for an existing folder, which is why chosen_version_home fills it in and
  // chooses again.
  if (isFile(choice.program))
    choice.outcome = VersionOutcome::Chosen;
  else
    choice.outcome = chosen.homeFound ? VersionOutcome::ProgramMissing
                                      : VersionOutcome::HomeMissing;
  if (choice.outcome == VersionOutcome::HomeMissing)
    choice.program.clear();
  return choice;
}

// A Chosen outcome gives an empty string. The tag goes through shown() wherever it is printed,
// since it comes straight from the command line.
std::string version_refusal_message(const VersionChoice &choice, std::string_view tag,
                                    const std::vector<VersionRecord> &records) {
  std::string asked = std::string(kFeVersionPrefix) + shown(tag);
  std::string message;
  switch (choice.outcome) {
    case VersionOutcome::Chosen:
      return {};
    case VersionOutcome::EmptyTag:
      message = asked + ": no version named (write it after the colon, such as -V:4.6)\n";
      break;
    case VersionOutcome::NoMatch:
      message = asked + ": no installed version of Vek is " + shown(tag) + " or begins with " +
                shown(tag) + ".\n";
      break;
    case VersionOutcome::HomeMissing:
    case VersionOutcome::ProgramMissing:
      message = refusalReason(choice, asked);
      break;
  }
  return message + recordList(records) + "nothing was started\n";
}

std::string version_choice_note(const VersionChoice &choice, std::string_view tag,
                                std::size_t recordCount) {
  std::string asked = std::string(kFeVersionPrefix) + shown(tag);
  // An empty tag also ends here, as choose_version returns before it sets a record.
  if (!choice.record)
    return asked + ": none of the " + std::to_string(recordCount) + " records matches";
  std::string note = asked + ": chose " + choice.record->label + " (for " +
                     scopeName(choice.record->scope) + ", InstallPath " + choice.record->home +
                     "): the newest of the " + std::to_string(choice.candidates.size()) + " of " +
                     std::to_string(recordCount) + " records whose version is or begins with " +
                     shown(tag) + " (";
  for (std::size_t i = 0; i < choice.candidates.size(); i++)
    note += (i ? ", " : "") + choice.candidates[i];
  return note + ")";
}
