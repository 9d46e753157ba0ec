/*
 * Builds one command line in steps: a head that must leave room for the terminator, then quoted
 * arguments held to a lower limit; after a false the text is incomplete.
 */
#include "cmdline.h"

#include <cstdio>

#include "quoted_arg.h"

bool CommandLine::start(std::string text) {
  if (text.size() >= kBufferSize)
    return false;
  text_ = std::move(text);
  return true;
}

bool CommandLine::append_quoted(std::string_view separator, const char *arg) {
  text_ += separator;
  std::size_t len = quoted_arg_len(arg);
  if (text_.size() + len > kArgumentLimit)
    return false;
  std::size_t old = text_.size();
  text_.resize(old + len + 1, '\0');  // quoted_arg_cat appends at the first NUL
  quoted_arg_cat(text_.data(), arg);
  text_.resize(old + len);
  return true;
}

bool CommandLine::append_arguments(std::string_view separator, int first, int argc,
                                   char **argv) {
  if (first >= argc)
    return true;
  for (int i = first; i < argc; i++)
    if (!append_quoted(separator, argv[i]))
      return false;
  // Not checked against kArgumentLimit: a line of exactly 9,900 characters ends at 9,901, still
  // inside the 10,000-byte buffer.
  text_ += '"';
  return true;
}

int report_line_too_long() {
  std::fputs("command line too long\n", stderr);
  return kLineTooLong;
}
