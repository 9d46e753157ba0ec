// The environment file reader: assignments with ${NAME}, ${NAME-default} and
// ${NAME:-default} expansion, then quote and backslash processing, each set as
// soon as its line is read.
#include "Vekenviron_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vekenviron {

namespace {

constexpr std::size_t kReadAhead = 65536;
constexpr char kCtrlZ = '\x1a';
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

/// A variable's value through host, or null when it is not set; name is
/// terminated in termName for the lookup.
const char *lookup(std::string_view name, Host &host, std::string &termName) {
  termName.assign(name);
  return host.lookup(termName.c_str());
}

/// Appends text to the expansion in out unless that would take it past
/// kMaxExpanded characters; false then.
[[nodiscard]] bool appendBounded(std::string &out, std::string_view text) {
  if (out.size() + text.size() > kMaxExpanded)
    return false;
  out.append(text);
  return true;
}

/// The file in pieces of at most kMaxPiece characters, each ending at its line
/// feed when the line is short enough. A piece is counted by its bytes, not up
/// to its first NUL: a NUL byte neither ends a line nor hides its line feed.
class PieceReader {
 public:
  explicit PieceReader(Host &host)
      : host_(host), line_(new char[kMaxPiece + 1]), readAhead_(new char[kReadAhead]) {}

  /// Reads the file's first bytes, drops a UTF-8 byte-order mark, and tells
  /// which mark the file starts with. Called once, before the first piece.
  ByteOrderMark readMark() {
    char start[kUtf8Mark.size()];
    std::size_t n = 0;
    while (n < sizeof start) {
      std::size_t got = host_.read(start + n, sizeof start - n);
      if (got == 0)
        break;
      n += got;
    }
    ByteOrderMark mark = byte_order_mark({start, n});
    std::size_t skip = mark == ByteOrderMark::Utf8 ? kUtf8Mark.size() : 0;
    unread_.assign(start + skip, n - skip);
    return mark;
  }

  /// The next piece in *piece (in the reader's line, valid until the next
  /// call); *complete when it ends its
  /// line (a line feed, or the end of the file while reading it). False when
  /// nothing more can be read.
  bool next(std::string_view *piece, bool *complete) {
    std::size_t n = 0;
    bool atEnd = false;  // the end of the file came while reading this piece
    *complete = false;
    while (n < kMaxPiece) {
      if (pos_ == end_ && !refill()) {
        atEnd = true;
        break;
      }
      std::size_t take = std::min(end_ - pos_, kMaxPiece - n);
      const char *feed = static_cast<const char *>(
          std::memchr(readAhead_.get() + pos_, '\n', take));
      if (feed)
        take = std::size_t(feed - (readAhead_.get() + pos_)) + 1;
      std::memcpy(line_.get() + n, readAhead_.get() + pos_, take);
      n += take;
      pos_ += take;
      if (feed) {
        *complete = true;
        break;
      }
    }
    if (n == 0)
      return false;
    if (atEnd)
      *complete = true;
    line_[n] = '\0';
    *piece = std::string_view(line_.get(), n);
    return true;
  }

  /// Drops the pieces of an overlong line up to its end; false if the file
  /// ends first.
  bool skipRestOfLine() {
    std::string_view piece;
    bool complete = false;
    while (next(&piece, &complete))
      if (complete)
        return true;
    return false;
  }

 private:
  /// Fills the read-ahead with the next bytes of the file as text: a carriage
  /// return before a line feed is dropped, and so is a Ctrl-Z that ends the
  /// file (old editors' end mark). Anywhere else both are ordinary bytes: the
  /// runtime's text mode would end the file at any Ctrl-Z, losing the rest of
  /// its line and every line after it. A carriage return or Ctrl-Z at the end
  /// of what was read waits until the byte after it is known.
  bool refill() {
    char *readAhead = readAhead_.get();
    while (!ended_) {
      std::size_t n = 0;
      if (held_) {
        readAhead[n++] = held_;
        held_ = 0;
      }
      std::size_t got = readFile(readAhead + n, kReadAhead - n);
      n += got;
      if (got == 0) {
        ended_ = true;
        if (n == 1 && readAhead[0] == kCtrlZ)
          n = 0;
      } else if (readAhead[n - 1] == '\r' || readAhead[n - 1] == kCtrlZ) {
        held_ = readAhead[--n];
      }
      pos_ = 0;
      end_ = dropCarriageReturns(n);
      if (end_ > 0)
        return true;
    }
    return false;
  }

  /// Reads up to size bytes: first what readMark() read beyond the mark,
  /// then the file.
  std::size_t readFile(char *buffer, std::size_t size) {
    if (unread_.empty())
      return host_.read(buffer, size);
    std::size_t n = std::min(size, unread_.size());
    std::memcpy(buffer, unread_.data(), n);
    unread_.erase(0, n);
    return n;
  }

  /// Drops each carriage return before a line feed in the first n bytes of
  /// the read-ahead; returns how many are left.
  std::size_t dropCarriageReturns(std::size_t n) {
    char *readAhead = readAhead_.get();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; i++)
      if (!(readAhead[i] == '\r' && i + 1 < n && readAhead[i + 1] == '\n'))
        readAhead[kept++] = readAhead[i];
    return kept;
  }

  Host &host_;
  std::unique_ptr<char[]> line_;       // one piece of a line, and a terminator
  std::unique_ptr<char[]> readAhead_;  // what was read of the file beyond the current piece
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  char held_ = 0;       // a byte read but not yet delivered
  std::string unread_;  // the file's first bytes after its mark, not yet delivered
};

/// Warns that name could not be set: the environment refused it, or its
/// expansion was too long.
void reportProblem(std::string_view name, Host &host) {
  std::string shown = escape_controls(name);
  char message[kProblemBufferSize];
  std::snprintf(message, sizeof message, "Problem in setting variable '%s' in Vekenviron",
                shown.c_str());
  host.warn(message);
}

/// Processes the value's quotes and backslashes into a heap assignment
/// "name=value" and hands it to the environment.
void Putenv(std::string_view name, std::string_view value, Host &host) {
  char *assignment = host.allocate(name.size() + value.size() + 2);
  std::memcpy(assignment, name.data(), name.size());
  assignment[name.size()] = '=';
  *unquote(value, assignment + name.size() + 1) = '\0';
  if (!host.put(assignment))
    reportProblem(name, host);
}

// A value whose expansion would not fit is not set as its unexpanded text
// either: that text is not the value the line means, and setting it would
// replace a good earlier value without a word.
void assign(std::string_view piece, Host &host, ExpansionSpace &space) {
  std::size_t equals = piece.find('=');
  std::string_view name = rmspace(piece.substr(0, equals));
  if (name.empty())
    return;
  std::optional<std::string_view> value = findterm(rmspace(piece.substr(equals + 1)), host, space);
  if (!value)
    reportProblem(name, host);
  else if (!value->empty())
    Putenv(name, *value, host);
}

}  // namespace

ByteOrderMark byte_order_mark(std::string_view start) {
  if (start.starts_with(kUtf8Mark))
    return ByteOrderMark::Utf8;
  if (start.starts_with(kUtf16LittleEndianMark) || start.starts_with(kUtf16BigEndianMark))
    return ByteOrderMark::Utf16;
  return ByteOrderMark::None;
}

std::string utf16_warning(std::string_view file) {
  std::string text = "\n   File ";
  text += file;
  text += " is in UTF-16, which is not read: save it as UTF-8\n   It was ignored\n";
  return text;
}

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view rmspace(std::string_view s) {
  while (!s.empty() && is_white(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_white(s.back()))
    s.remove_suffix(1);
  return s;
}

LineKind classify_line(std::string_view piece, bool complete) {
  if (piece.empty() || piece.front() == '#')
    return LineKind::Skip;
  // A NUL byte could not reach the environment: the value would end there.
  if (complete && piece.find('=') != std::string_view::npos &&
      piece.find('\0') == std::string_view::npos)
    return LineKind::Assignment;
  return LineKind::Rejected;
}

std::size_t findRbrace(std::string_view s, std::size_t from) {
  std::size_t left = 0, right = 0;
  for (std::size_t i = from; i < s.size(); i++) {
    if (s[i] == '{')
      left++;
    else if (s[i] == '}' && ++right > left)
      return i;
  }
  return std::string_view::npos;
}

// A default that is itself one term is evaluated in turn; the loop stands for
// that recursion, whose depth a line of nested defaults could otherwise push
// past the stack.
std::string_view subterm(std::string_view t, Host &host, std::string &name) {
  for (;;) {
    if (!t.starts_with("${") || !t.ends_with('}'))
      return t;
    std::string_view inner = rmspace(t.substr(2, t.size() - 3));
    if (inner.empty())
      return {};
    std::size_t hyphen = inner.find('-');
    if (hyphen == std::string_view::npos) {
      const char *value = lookup(inner, host, name);
      return value ? std::string_view(value) : std::string_view();
    }
    bool colonForm = hyphen >= 2 && inner[hyphen - 1] == ':';
    const char *value = lookup(inner.substr(0, colonForm ? hyphen - 1 : hyphen), host, name);
    if (value && (!colonForm || *value))
      return value;
    t = inner.substr(hyphen + 1);
  }
}

std::optional<std::string_view> findterm(std::string_view value, Host &host,
                                         ExpansionSpace &space) {
  std::string &out = space.value;
  out.clear();
  std::size_t pos = 0;
  for (;;) {
    std::size_t dollar = value.find('$', pos);
    if (dollar == std::string_view::npos || dollar + 1 >= value.size() || value[dollar + 1] != '{')
      break;
    std::size_t close = findRbrace(value, dollar + 2);
    if (close == std::string_view::npos)
      break;
    if (!appendBounded(out, value.substr(pos, dollar - pos)) ||
        !appendBounded(out, subterm(value.substr(dollar, close - dollar + 1), host, space.name)))
      return std::nullopt;
    pos = close + 1;
  }
  if (!appendBounded(out, value.substr(pos)))
    return std::nullopt;
  return std::string_view(out);
}

char *unquote(std::string_view v, char *out) {
  char quote = 0;  // the character that opened the quoted section, if any
  for (std::size_t i = 0; i < v.size(); i++) {
    char c = v[i];
    bool afterBackslash = i > 0 && v[i - 1] == '\\';
    char next = i + 1 < v.size() ? v[i + 1] : '\0';
    if (!quote) {
      if ((c == '\'' || c == '"') && !afterBackslash) {
        quote = c;
        continue;
      }
      if (c == '\\') {
        if (next == '\n')
          i++;
        else if (next == '\\')
          *out++ = '\\';
        continue;
      }
    } else {
      if (c == quote && !afterBackslash) {
        quote = 0;
        continue;
      }
      if (c == '\\' && next == quote)
        continue;
    }
    *out++ = c;
  }
  return out;
}

std::string escape_controls(std::string_view text, std::size_t limit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), limit));
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool control = (byte < 0x20 && c != '\t') || byte == 0x7f;
    if (out.size() + (control ? 4 : 1) > limit)
      break;
    if (control) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

void RejectedLines::add(std::string_view piece) {
  begin();
  std::string shown = escape_controls(piece);
  if (length_ + kLinePrefix.size() + shown.size() + kClosing.size() <= kMaxWarning) {
    append(kLinePrefix);
    append(shown);
  } else if (length_ + kLinePrefix.size() + kTruncated.size() + kClosing.size() +
                 kShortenedLength <=
             kMaxWarning) {
    append(kLinePrefix);
    append(escape_controls(piece, kShortenedLength));
    append(kTruncated);
  }
}

void RejectedLines::addTooLong() {
  begin();
  if (length_ + kTooLong.size() + kClosing.size() <= kMaxWarning)
    append(kTooLong);
}

std::string RejectedLines::text() const {
  if (!any_)
    return {};
  std::string whole(text_, length_);
  if (length_ + kClosing.size() <= kMaxWarning)
    whole += kClosing;
  return whole;
}

void RejectedLines::begin() {
  if (any_)
    return;
  any_ = true;
  // The heading never takes the room of the closing text, however long the
  // file's name.
  int n = std::snprintf(text_, kMaxWarning - kClosing.size() + 1,
                        "\n   File %s contains invalid line(s)", file_.c_str());
  length_ = n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), kMaxWarning - kClosing.size());
}

void RejectedLines::append(std::string_view s) {
  std::memcpy(text_ + length_, s.data(), s.size());
  length_ += s.size();
  text_[length_] = '\0';
}

void read_environ(std::string_view file, Host &host) {
  PieceReader reader(host);
  if (reader.readMark() == ByteOrderMark::Utf16) {
    host.warn(utf16_warning(file).c_str());
    return;
  }
  RejectedLines rejected(file);
  ExpansionSpace space;
  std::string_view piece;
  bool complete = false;
  while (reader.next(&piece, &complete)) {
    std::string_view trimmed = rmspace(piece);
    switch (classify_line(trimmed, complete)) {
      case LineKind::Skip:
        continue;
      case LineKind::Assignment:
        assign(trimmed, host, space);
        continue;
      case LineKind::Rejected:
        rejected.add(trimmed);
        break;
    }
    if (!complete) {
      rejected.addTooLong();
      if (!reader.skipRestOfLine())
        break;
    }
  }
  if (rejected.any())
    host.warn(rejected.text().c_str());
}

}  // namespace vekenviron
