// The environment file reader: assignments with ${NAME}, ${NAME-default} and
// ${NAME:-default} expansion, then quote and backslash processing, each set in
// the process environment as soon as its line is read.
#include "Vekenviron.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kLineBufferSize = 100000;
constexpr std::size_t kMaxExpanded = 99999;
constexpr std::size_t kMaxWarning = 2047;
constexpr std::size_t kProblemBufferSize = 1024;
constexpr std::size_t kShortenedLength = 45;

constexpr std::string_view kLinePrefix = "\n      ";
constexpr std::string_view kTruncated = "[... truncated]";
constexpr std::string_view kTooLong = " (too long)";
constexpr std::string_view kClosing = "\n   They were ignored\n";

char line[kLineBufferSize];         // one piece of a line, at most 99,999 characters
char expanded[kMaxExpanded + 1];    // findterm's result, reused for every value
char termName[kLineBufferSize];     // a term's variable name, terminated for getenv

void Vekenviron_warning(const char *s) { std::fprintf(stderr, "%s\n", s); }

[[noreturn]] void Vekenviron_error(const char *s) {
  std::fprintf(stderr, "FATAL ERROR:%s\n", s);
  std::exit(2);
}

void *Vekenviron_malloc(std::size_t size) {
  void *p = std::malloc(size);
  if (!p)
    Vekenviron_error("allocation failure in reading Vekenviron");
  return p;
}

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Trims s in place; returns its first character kept.
char *rmspace(char *s) {
  std::size_t n = std::strlen(s);
  while (n > 0 && isWhite(s[n - 1]))
    s[--n] = '\0';
  while (isWhite(*s))
    s++;
  return s;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isWhite(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isWhite(s.back()))
    s.remove_suffix(1);
  return s;
}

/// Index of the right brace that closes a term whose content starts at from:
/// the first one at which right braces outnumber left ones; npos if none.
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

/// The value of a variable, or null when it is not set.
const char *lookup(std::string_view name) {
  std::memcpy(termName, name.data(), name.size());
  termName[name.size()] = '\0';
  return std::getenv(termName);
}

/// The value of one term t ("${...}"). A default that is itself one term is
/// evaluated in turn; the loop stands for that recursion, whose depth a line of
/// nested defaults could otherwise push past the stack.
std::string_view subterm(std::string_view t) {
  for (;;) {
    if (!t.starts_with("${") || !t.ends_with('}'))
      return t;
    std::string_view inner = trimmed(t.substr(2, t.size() - 3));
    if (inner.empty())
      return {};
    std::size_t hyphen = inner.find('-');
    if (hyphen == std::string_view::npos) {
      const char *value = lookup(inner);
      return value ? std::string_view(value) : std::string_view();
    }
    bool colonForm = hyphen >= 2 && inner[hyphen - 1] == ':';
    const char *value = lookup(inner.substr(0, colonForm ? hyphen - 1 : hyphen));
    if (value && (!colonForm || *value))
      return value;
    t = inner.substr(hyphen + 1);
  }
}

/// The expansion being built in the shared buffer, never past kMaxExpanded.
struct Expansion {
  std::size_t length = 0;
  [[nodiscard]] bool append(std::string_view text) {
    if (length + text.size() > kMaxExpanded)
      return false;
    std::memcpy(expanded + length, text.data(), text.size());
    length += text.size();
    return true;
  }
};

/// The expanded value; the value itself when the expansion would not fit.
std::string_view findterm(std::string_view value) {
  Expansion out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t dollar = value.find('$', pos);
    if (dollar == std::string_view::npos || dollar + 1 >= value.size() ||
        value[dollar + 1] != '{')
      break;
    std::size_t close = findRbrace(value, dollar + 2);
    if (close == std::string_view::npos)
      break;
    if (!out.append(value.substr(pos, dollar - pos)) ||
        !out.append(subterm(value.substr(dollar, close - dollar + 1))))
      return value;
    pos = close + 1;
  }
  if (!out.append(value.substr(pos)))
    return value;
  return {expanded, out.length};
}

/// Copies value to out with quotes and backslashes processed; returns the end.
char *processQuotes(std::string_view v, char *out) {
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

void Putenv(const char *name, std::string_view value) {
  std::size_t nameLength = std::strlen(name);
  char *assignment = static_cast<char *>(Vekenviron_malloc(nameLength + value.size() + 2));
  std::memcpy(assignment, name, nameLength);
  assignment[nameLength] = '=';
  *processQuotes(value, assignment + nameLength + 1) = '\0';
  if (putenv(assignment) != 0) {  // the environment keeps the assignment
    char message[kProblemBufferSize];
    std::snprintf(message, sizeof message, "Problem in setting variable '%s' in Vekenviron",
                  name);
    Vekenviron_warning(message);
  }
}

/// The collected warning about rejected lines, at most kMaxWarning characters.
/// Every append leaves room for the closing text.
class RejectedLines {
 public:
  explicit RejectedLines(const char *file) : file_(file) {}

  void add(std::string_view piece) {
    begin();
    if (length_ + kLinePrefix.size() + piece.size() + kClosing.size() <= kMaxWarning) {
      append(kLinePrefix);
      append(piece);
    } else if (length_ + kLinePrefix.size() + kTruncated.size() + kClosing.size() +
                   kShortenedLength <=
               kMaxWarning) {
      append(kLinePrefix);
      append(piece.substr(0, kShortenedLength));
      append(kTruncated);
    }
  }

  void addTooLong() {
    begin();
    if (length_ + kTooLong.size() + kClosing.size() <= kMaxWarning)
      append(kTooLong);
  }

  void report() {
    if (!any_)
      return;
    if (length_ + kClosing.size() <= kMaxWarning)
      append(kClosing);
    Vekenviron_warning(text_);
  }

 private:
  void begin() {
    if (any_)
      return;
    any_ = true;
    int n = std::snprintf(text_, sizeof text_, "\n   File %s contains invalid line(s)", file_);
    length_ = n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), kMaxWarning);
  }
  void append(std::string_view s) {
    std::memcpy(text_ + length_, s.data(), s.size());
    length_ += s.size();
    text_[length_] = '\0';
  }

  const char *file_;
  bool any_ = false;
  std::size_t length_ = 0;
  char text_[kMaxWarning + 1] = "";
};

bool readPiece(std::FILE *f, bool *complete) {
  if (!std::fgets(line, sizeof line, f))
    return false;
  *complete = std::strchr(line, '\n') != nullptr || std::feof(f);
  return true;
}

/// Drops the pieces of an overlong line up to its end; false if the file ends first.
bool skipRestOfLine(std::FILE *f) {
  bool complete = false;
  while (readPiece(f, &complete))
    if (complete)
      return true;
  return false;
}

void assign(char *piece, char *equals) {
  *equals = '\0';
  char *name = rmspace(piece);
  std::string_view value = findterm(rmspace(equals + 1));
  if (*name && !value.empty())
    Putenv(name, value);
}

}  // namespace

extern "C" int process_Vekenviron(const char *filename) {
  if (!filename)
    return 0;
  std::FILE *f = std::fopen(filename, "rt");
  if (!f)
    return 0;
  RejectedLines rejected(filename);
  bool complete = false;
  while (readPiece(f, &complete)) {
    char *piece = rmspace(line);
    if (!*piece || *piece == '#')
      continue;
    char *equals = std::strchr(piece, '=');
    if (equals && complete) {
      assign(piece, equals);
      continue;
    }
    rejected.add(piece);
    if (!complete) {
      rejected.addTooLong();
      if (!skipRestOfLine(f))
        break;
    }
  }
  std::fclose(f);
  rejected.report();
  return 1;
}
