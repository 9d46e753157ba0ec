/*
 * Turns a Journal into text and back. format_journal writes the first line, then one record a
 * line, then "end"; parse_journal cuts the text at line ends, has fields split each line at tabs
 * and undo the escapes, and hands the result to addRecord, which fills the Journal. Reading is
 * strict: an unknown tag, a wrong field count or a bad escape rejects the whole text, so a caller
 * gets a complete journal or none. A new kind of record therefore needs both a line in
 * format_journal and a branch in addRecord.
 */
#include "journal_format.h"

#include <cstdlib>

namespace {

constexpr std::string_view kFirstLine = "vek-journal 1";

/// Tabs, line ends and backslashes escaped, so a field holds any text.
std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The inverse of escape: a backslash and the letter after it become one character again. Any pair
// that escape does not write gives nullopt.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // The backslash was the last character, so nothing says what it stood for.
    if (++i == text.size())
      return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string line(std::initializer_list<std::string_view> fields) {
  std::string out;
  for (std::string_view f : fields) {
    // The tab is left out only while out is empty, which works because the first field is a tag
    // and never empty. Later empty fields keep their tab: "made" with an empty value becomes
    // "made", a tab and the line end, and reads back as two fields.
    if (!out.empty())
      out += '\t';
    out += escape(f);
  }
  return out + '\n';
}

std::string valueLine(std::string_view tag, const JournalValue &v) {
  return line({tag, v.key, v.name, std::to_string(v.type), v.data});
}

// Splitting comes before unescaping: a raw tab can only be a separator, since escape wrote the
// tabs inside a field as a backslash and a t. The result holds at least one field, even for an
// empty line, so addRecord may read f[0] unchecked.
std::optional<std::vector<std::string>> fields(std::string_view text) {
  std::vector<std::string> out;
  for (;;) {
    std::size_t tab = text.find('\t');
    auto field = unescape(text.substr(0, tab));
    if (!field)
      return std::nullopt;
    out.push_back(*field);
    if (tab == std::string_view::npos)
      return out;
    text.remove_prefix(tab + 1);
  }
}

std::optional<unsigned long> number(const std::string &text) {
  // strtoul alone would accept leading spaces and signs, so anything but digits is refused first.
  // Ten digits are enough for the largest 32-bit type, 4294967295.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::strtoul(text.c_str(), nullptr, 10);
}

bool isFlag(const std::string &text) { return text == "0" || text == "1"; }

/// Adds the record of one line's fields to journal; false when it is none.
bool addRecord(Journal &j, const std::vector<std::string> &f) {
  const std::string &tag = f[0];
  // A repeated "kind", "hive", "made" or "path" record replaces the earlier one, while the other
  // records add to their lists in the order read.
  if (tag == "kind" && f.size() == 2 && (f[1] == "install" || f[1] == "uninstall")) {
    j.kind = f[1];
  } else if (tag == "hive" && f.size() == 2 && (f[1] == "user" || f[1] == "machine")) {
    j.hive = f[1];
  } else if (tag == "made" && f.size() == 2) {
    j.made = f[1];
  } else if (tag == "key" && f.size() == 2) {
    j.keys.push_back(f[1]);
  } else if (tag == "no-key" && f.size() == 2) {
    j.absentKeys.push_back(f[1]);
  } else if (tag == "no-parent" && f.size() == 2) {
    j.absentParents.push_back(f[1]);
  } else if ((tag == "value" || tag == "path") && f.size() == 5) {
    auto type = number(f[3]);
    if (!type)
      return false;
    JournalValue v{f[1], f[2], *type, f[4]};
    if (tag == "path")
      j.path = v;
    else
      j.values.push_back(v);
  } else if (tag == "link" && f.size() == 4 && isFlag(f[3])) {
    j.links.push_back({f[1], f[2], f[3] == "1"});
  } else if (tag == "file" && f.size() == 4 && f[1].size() == 1 &&
             std::string_view("A=S").find(f[1][0]) != std::string_view::npos) {
    // The condition has checked that the state is exactly one character, so f[1][0] exists and is
    // A, = or S.
    j.files.push_back({f[1][0], f[2], f[3]});
  } else if (tag == "folder" && f.size() == 2) {
    j.folders.push_back(f[1]);
  } else if (tag == "note" && f.size() == 3) {
    j.notes.emplace_back(f[1], f[2]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string format_journal(const Journal &j) {
  std::string text = std::string(kFirstLine) + '\n';
  text += line({"kind", j.kind});
  text += line({"hive", j.hive});
  text += line({"made", j.made});
  for (const std::string &k : j.keys)
    text += line({"key", k});
  for (const std::string &k : j.absentKeys)
    text += line({"no-key", k});
  for (const std::string &k : j.absentParents)
    text += line({"no-parent", k});
  for (const JournalValue &v : j.values)
    text += valueLine("value", v);
  // An absent PATH value is told by having no record at all; a value that is there but empty still
  // gets its line.
  if (j.path)
    text += valueLine("path", *j.path);
  for (const JournalLink &l : j.links)
    text += line({"link", l.path, l.aside, l.folderExisted ? "1" : "0"});
  for (const JournalFile &f : j.files)
    text += line({"file", std::string(1, f.state), f.path, f.sha256});
  for (const std::string &f : j.folders)
    text += line({"folder", f});
  for (const auto &[name, value] : j.notes)
    text += line({"note", name, value});
  return text + "end\n";
}

std::optional<Journal> parse_journal(std::string_view text) {
  // The line end is part of the comparison, so a first line that merely begins alike, such as
  // "vek-journal 10", is refused.
  if (!text.starts_with(std::string(kFirstLine) + '\n'))
    return std::nullopt;
  text.remove_prefix(kFirstLine.size() + 1);
  Journal j;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      return std::nullopt;  // a last line without its end: cut short
    std::string_view one = text.substr(0, end);
    text.remove_prefix(end + 1);
    // "end" counts only as the very last line, and only when kind and hive were both read; text
    // after it makes the whole journal invalid.
    if (one == "end")
      return text.empty() && !j.kind.empty() && !j.hive.empty() ? std::optional(j) : std::nullopt;
    auto f = fields(one);
    if (!f || !addRecord(j, *f))
      return std::nullopt;
  }
  // The text ran out at a line end without an "end" line, so it was cut between two records.
  return std::nullopt;
}

// The first note of that name wins. A missing note and one with an empty value both give "", so a
// caller cannot tell them apart here.
std::string journal_note(const Journal &journal, std::string_view name) {
  for (const auto &[n, value] : journal.notes)
    if (n == name)
      return value;
  return "";
}
