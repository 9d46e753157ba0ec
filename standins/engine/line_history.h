// The lines typed earlier in this session, recalled with Up and Down at the
// console and in the window alike.
#ifndef VEK_STANDIN_LINE_HISTORY_H
#define VEK_STANDIN_LINE_HISTORY_H

#include <optional>
#include <string>
#include <vector>

class LineHistory {
 public:
  /// Keeps a line that was entered (not a blank one, nor the same line twice
  /// in a row) and goes back to the line being typed.
  void add(const std::wstring &line);

  /// The line before the one shown, given what is being typed (kept, so that
  /// Down at the newest line brings it back); nullopt at the oldest.
  std::optional<std::wstring> older(const std::wstring &typed);

  /// The line after the one shown, or what was being typed after the newest;
  /// std::nullopt if no earlier line is shown.
  std::optional<std::wstring> newer();

 private:
  std::vector<std::wstring> lines_;
  std::size_t shown_ = 0;  ///< index of the line shown; lines_.size(): the one being typed
  std::wstring typed_;
};

#endif
