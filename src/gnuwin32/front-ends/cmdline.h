// The dispatcher's command-line buffer and its bounds.
#ifndef VEK_FRONT_ENDS_CMDLINE_H
#define VEK_FRONT_ENDS_CMDLINE_H

#include <cstddef>
#include <string>
#include <string_view>

#include "exit_status.h"

/// A command line built within the dispatcher's 10,000-byte buffer.
class CommandLine {
 public:
  static constexpr std::size_t kBufferSize = 10000;  ///< terminator included
  static constexpr std::size_t kArgumentLimit = 9900;

  /// Starts the line with text; false when text does not fit the buffer.
  [[nodiscard]] bool start(std::string text);

  /// Appends separator, then arg in quoted form. False, with arg left out,
  /// when the line would then be longer than kArgumentLimit.
  [[nodiscard]] bool append_quoted(std::string_view separator, const char *arg);

  /// Appends argv[first] to argv[argc - 1], each after separator, and one
  /// closing double quote after the last; nothing at all when first >= argc.
  /// False as soon as an argument does not fit.
  [[nodiscard]] bool append_arguments(std::string_view separator, int first, int argc,
                                      char **argv);

  void append(std::string_view text) { text_ += text; }
  const std::string &text() const { return text_; }

 private:
  std::string text_;
};

/// Writes "command line too long\n" to standard error and returns kLineTooLong.
int report_line_too_long();

#endif
