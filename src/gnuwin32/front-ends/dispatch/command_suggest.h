// Which command words a mistyped word was probably meant to be: the nearest
// words by edit distance, case left out, as version-control and build tools
// suggest their subcommands.
#ifndef VEK_FRONT_ENDS_COMMAND_SUGGEST_H
#define VEK_FRONT_ENDS_COMMAND_SUGGEST_H

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

/// The edit distance between a and b with ASCII case left out: each insertion,
/// deletion, substitution and swap of two neighbouring characters counts 1,
/// and no part is edited twice (optimal string alignment).
std::size_t word_distance(std::string_view a, std::string_view b);

/// The largest distance at which a word of length n still suggests another:
/// one edit up to five characters, one more for every three after that.
std::size_t suggestion_limit(std::size_t n);

struct Suggestion {
  std::vector<std::string_view> words;  ///< nearest first; ties in the order given
  bool caseOnly = false;                ///< the one word equals the word but for case
};

/// The words of candidates nearest to word: all of those at the smallest
/// distance, when that is at most suggestion_limit(word.size()). Empty if word
/// is one of candidates exactly, or none is near enough.
Suggestion nearest_words(std::string_view word, std::span<const std::string_view> candidates);

/// nearest_words over the command words: those of the command table, and
/// BATCH.
Suggestion nearest_commands(std::string_view word);

#endif
