/*
 * Steps an index through the lines entered, where an index equal to their count stands for the
 * line still being typed.
 */
#include "line_history.h"

void LineHistory::add(const std::wstring &line) {
  if (line.find_first_not_of(L" \t") != std::wstring::npos &&
      (lines_.empty() || lines_.back() != line))
    lines_.push_back(line);
  shown_ = lines_.size();
  typed_.clear();
}

std::optional<std::wstring> LineHistory::older(const std::wstring &typed) {
  if (shown_ == 0)
    return std::nullopt;
  // Only the first step back saves the typed text; later steps would overwrite it with a recalled
  // line.
  if (shown_ == lines_.size())
    typed_ = typed;
  return lines_[--shown_];
}

std::optional<std::wstring> LineHistory::newer() {
  if (shown_ >= lines_.size())
    return std::nullopt;
  ++shown_;
  return shown_ == lines_.size() ? typed_ : lines_[shown_];
}
