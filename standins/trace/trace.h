// The stand-ins' call trace: when VEK_STANDIN_TRACE names a file, every call
// of the engine and the toolkit appends one line to it, the call's name and
// then, separated by tabs, key=value fields for its arguments and for the
// variables it reads. Values are escaped: \\ \t \n \r.
#ifndef VEK_STANDIN_TRACE_H
#define VEK_STANDIN_TRACE_H

#include <string>
#include <string_view>

/// One line of the trace, written when it is destroyed. Does nothing when
/// no trace file is named; a file that cannot be opened is ignored.
class TraceLine {
 public:
  explicit TraceLine(std::string_view call);
  ~TraceLine();
  TraceLine(const TraceLine &) = delete;
  TraceLine &operator=(const TraceLine &) = delete;

  /// Adds key=value; a null text is written as the word (null).
  TraceLine &text(std::string_view key, const char *value);
  TraceLine &text(std::string_view key, std::string_view value);
  TraceLine &number(std::string_view key, long long value);

 private:
  std::string line_;
  bool enabled_;
};

#endif
