#include "command_suggest.h"

#include <algorithm>
#include <cctype>

#include "cmdtable.h"

namespace {

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::size_t lengthGap(std::string_view a, std::string_view b) {
  return a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
}

}  // namespace

std::size_t word_distance(std::string_view a, std::string_view b) {
  // Three rows of the distance matrix: the one before the previous is what a
  // swap of two neighbours reaches back to.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      bool same = folded(a[i - 1]) == folded(b[j - 1]);
      current[j] = std::min(
          {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::size_t suggestion_limit(std::size_t n) { return std::max<std::size_t>(1, n / 3); }

Suggestion nearest_words(std::string_view word, std::span<const std::string_view> candidates) {
  Suggestion suggestion;
  if (std::find(candidates.begin(), candidates.end(), word) != candidates.end())
    return suggestion;
  std::size_t best = suggestion_limit(word.size());
  for (std::string_view candidate : candidates) {
    // No fewer edits than the lengths differ: a long word costs nothing here.
    if (lengthGap(word, candidate) > best)
      continue;
    std::size_t distance = word_distance(word, candidate);
    if (distance > best)
      continue;
    if (distance < best)
      suggestion.words.clear();
    best = distance;
    suggestion.words.push_back(candidate);
  }
  suggestion.caseOnly = !suggestion.words.empty() && best == 0;
  return suggestion;
}

Suggestion nearest_commands(std::string_view word) {
  static const std::vector<std::string_view> words = command_words();  // in the list's order
  return nearest_words(word, words);
}
