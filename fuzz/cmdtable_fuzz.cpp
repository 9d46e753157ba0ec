// The command table: the child of any word for any home. No crash; a row's
// line is its program (the installation's, by its full path between quotes,
// or the tool's name), its fixed text with the home in every place and
// nothing else changed; any other word stands after its fallback tool,
// unchanged; each argument follows after the row's separator in quoted form,
// and the closing quote ends a line with arguments or quotes of its own. The
// words suggested for it are command words within the limit, never the word
// itself. Input parts: the word, the home, then the arguments.
#include <algorithm>
#include <memory>

#include "child_line.h"
#include "cmdtable.h"
#include "command_child.h"
#include "command_suggest.h"
#include "fuzz_input.h"
#include "layout.h"
#include "quoted_arg.h"

namespace {

std::string quoted(const std::string &arg) {
  auto buffer = std::make_unique<char[]>(quoted_arg_len(arg.c_str()) + 1);
  buffer[0] = '\0';
  return quoted_arg_cat(buffer.get(), arg.c_str());
}

/// text with every "%s" replaced by home, written here apart from the table's own.
std::string withHome(std::string_view text, const std::string &home) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text.substr(i, 2) == "%s") {
      out += home;
      i++;
    } else {
      out += text[i];
    }
  }
  return out;
}

/// The start of word's line in the interpreter's form, from the table's data.
std::string expectedStart(const std::string &word, const std::string &home) {
  if (const CommandRow *row = find_command(word)) {
    std::string program(row->program);
    if (row->search == ProgramSearch::Installed)
      program = "\"" + home + "/" + kArchDir + "/" + program + "\"";
    return "\"" + program + withHome(row->fixed, home);
  }
  if (word.ends_with(".sh"))
    return "\"sh " + word;
  if (word.ends_with(".pl"))
    return "\"perl " + word;
  return "\"" + word;
}

/// The child of word renders as the start of its line and the arguments.
void checkChild(const std::string &word, const std::string &home,
                const std::vector<std::string> &args) {
  Child child = command_child(word, home, args);
  const CommandRow *row = find_command(word);
  FUZZ_CHECK(child.args == args && child.separator == (row ? row->separator : " "));
  FUZZ_CHECK(child.search == (row ? row->search
                              : word.ends_with(".sh") || word.ends_with(".pl")
                                  ? ProgramSearch::PathOnly
                                  : ProgramSearch::CommandWord));
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return;  // past the dispatcher's bound: the child fuzzer holds that
  // Windows names hold no double quote: a home with one is not a case.
  if (home.find('"') != std::string::npos)
    return;
  std::string expected = expectedStart(word, home);
  bool ownQuotes = expected.find('"', 1) != std::string::npos;
  FUZZ_CHECK(child.closeWithoutArgs == ownQuotes);
  for (const auto &arg : args)
    expected += std::string(child.separator) + quoted(arg);
  if (!args.empty() || ownQuotes)
    expected += '"';
  FUZZ_CHECK(line->forInterpreter == expected);
}

/// What is suggested for word: command words near enough, none the word itself.
void checkSuggestion(const std::string &word) {
  Suggestion near = nearest_commands(word);
  for (std::string_view suggested : near.words) {
    std::size_t distance = word_distance(word, suggested);
    FUZZ_CHECK(suggested != word && distance <= suggestion_limit(word.size()));
    FUZZ_CHECK(distance == word_distance(suggested, word));
    FUZZ_CHECK(find_command(suggested) || suggested == kBatchWord);
    FUZZ_CHECK(near.caseOnly == (distance == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string word = parts[0];
  std::string home = parts.size() > 1 ? parts[1] : "D:\\Vek";
  checkChild(word, home,
             std::vector<std::string>(parts.begin() + std::min<std::size_t>(2, parts.size()),
                                      parts.end()));
  checkSuggestion(word);
  return 0;
}
