// The environment file reader's own logic, apart from files and the process
// environment: splitting the text into pieces, classifying each line,
// expanding a value through a lookup, processing its quotes and backslashes,
// and collecting the warning about rejected lines. Vekenviron.cpp joins it to
// the C runtime; tests and fuzzers join it to an environment in memory.
#ifndef VEK_MAIN_VEKENVIRON_READER_H
#define VEK_MAIN_VEKENVIRON_READER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vekenviron {

/// Longest piece of a line that the reader takes at once (99,999 characters).
inline constexpr std::size_t kMaxPiece = 99999;
/// Longest expanded value; a longer expansion is reported and nothing is set.
inline constexpr std::size_t kMaxExpanded = 99999;
/// Longest warning about rejected lines, its final line feed excluded.
inline constexpr std::size_t kMaxWarning = 2047;
/// Size of the warning about an assignment that the environment refused,
/// terminator included: a longer one is cut to kProblemBufferSize - 1.
inline constexpr std::size_t kProblemBufferSize = 1024;
/// Characters of a rejected line kept when the whole does not fit the warning.
inline constexpr std::size_t kShortenedLength = 45;

inline constexpr std::string_view kLinePrefix = "\n      ";
inline constexpr std::string_view kTruncated = "[... truncated]";
inline constexpr std::string_view kTooLong = " (too long)";
inline constexpr std::string_view kClosing = "\n   They were ignored\n";

/// What a file's first bytes say of its encoding.
enum class ByteOrderMark {
  None,   ///< no mark: the bytes are read as they are (UTF-8, or ASCII)
  Utf8,   ///< EF BB BF, which editors write for "UTF-8 with BOM": dropped
  Utf16,  ///< FF FE or FE FF: UTF-16, which the reader does not read
};

/// The mark that start, the file's first bytes (three, or all of a shorter
/// file), begins with.
ByteOrderMark byte_order_mark(std::string_view start);

/// The warning, in the layout of the rejected lines' warning, about a file in
/// UTF-16: it is not read, and is to be saved as UTF-8.
std::string utf16_warning(std::string_view file);

/// What the reader needs from outside.
class Host {
 public:
  virtual ~Host() = default;
  /// Reads up to size bytes of the file, as they are (the reader itself
  /// reads a carriage return and line feed as one line feed), into buffer;
  /// 0 at the end of the file or on a read error.
  virtual std::size_t read(char *buffer, std::size_t size) = 0;
  /// The value of the variable name, or null when it is not set.
  virtual const char *lookup(const char *name) = 0;
  /// size bytes that the environment may keep for ever; never null (running
  /// out of memory ends the process).
  virtual char *allocate(std::size_t size) = 0;
  /// Hands "name=value", allocated by allocate(), to the environment, which
  /// keeps it. False when the environment refuses it.
  virtual bool put(char *assignment) = 0;
  /// Writes text and a line feed to standard error.
  virtual void warn(const char *text) = 0;
};

/// White space as the reader trims it: blank, tab, line feed, vertical tab,
/// form feed and carriage return; never a byte of 128 or above.
bool is_white(char c);

/// s without white space at either end.
std::string_view rmspace(std::string_view s);

/// What one trimmed piece of the file is.
enum class LineKind {
  Skip,        ///< blank or a comment, even when longer than one piece
  Assignment,  ///< a complete line with an equals sign and nothing that cannot be set
  Rejected,    ///< no equals sign, longer than one piece, or holding a NUL byte
};

/// Classifies a trimmed piece; complete tells whether it ends its line.
LineKind classify_line(std::string_view piece, bool complete);

/// Index of the right brace that closes a term whose content starts at from:
/// the first one at which right braces outnumber left ones; npos if none.
std::size_t findRbrace(std::string_view s, std::size_t from);

/// Where the expansion of one value is built: owned by its caller, so that
/// readers never share one.
struct ExpansionSpace {
  std::string value;  ///< the expanded value, never past kMaxExpanded characters
  std::string name;   ///< a term's variable name, terminated for the lookup
};

/// The value of one term t ("${NAME}", "${NAME-default}", "${NAME:-default}")
/// with variables looked up through host (the name terminated in name); t
/// itself when it is not a term.
std::string_view subterm(std::string_view t, Host &host, std::string &name);

/// The expanded value, in space (valid until space is used again);
/// std::nullopt when the expansion would be longer than kMaxExpanded
/// characters.
std::optional<std::string_view> findterm(std::string_view value, Host &host, ExpansionSpace &space);

/// Writes value to out with quotes and backslashes processed and returns the
/// end of what it wrote: never more than value.size() characters.
char *unquote(std::string_view value, char *out);

/// text with each control character but the tab shown as \xNN, so that a
/// damaged file cannot send escape sequences to the terminal; cut before the
/// first character whose form would take it past limit characters.
std::string escape_controls(std::string_view text, std::size_t limit = std::string_view::npos);

/// The warning about rejected lines, at most kMaxWarning characters; every
/// append leaves room for the closing text.
class RejectedLines {
 public:
  explicit RejectedLines(std::string_view file) : file_(file) {}
  /// Lists one rejected (trimmed) piece, control characters escaped.
  void add(std::string_view piece);
  /// Marks the line just listed as longer than one piece.
  void addTooLong();
  bool any() const { return any_; }
  /// The whole warning, closing text included; empty when nothing was rejected.
  std::string text() const;

 private:
  void begin();
  void append(std::string_view s);

  std::string file_;
  bool any_ = false;
  std::size_t length_ = 0;
  char text_[kMaxWarning + 1] = "";
};

/// Reads the file through host, sets each assignment through it and warns
/// about the rejected lines; file is the name shown in the warning. A UTF-8
/// byte-order mark at the start is dropped; a file that starts with a UTF-16
/// one is not read, and one warning says so. An assignment whose expansion is
/// too long is reported as one the environment refused, and the variable
/// keeps the value it had. All its
/// working memory is its own (on the heap), so readings never meet; throws
/// std::bad_alloc when that memory cannot be had.
void read_environ(std::string_view file, Host &host);

}  // namespace vekenviron

#endif
