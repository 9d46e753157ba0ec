// The command table: the start of a command's line for any word and home. No
// crash; a row's template filled in every place and nothing else changed; any
// other word after its fallback prefix, unchanged; and the command's child
// renders as that start, each argument after its separator in quoted form,
// and the closing quote. The words suggested for it are command words within
// the limit, never the word itself. Input parts: the word, the home, then the
// arguments.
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

/// The child of word renders as the start of its line and the arguments.
void checkChild(const std::string &word, const std::string &home, const CommandStart &start,
                const std::vector<std::string> &args) {
  Child child = command_child(word, home, args);
  FUZZ_CHECK(child.args == args && child.separator == start.separator);
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return;  // past the dispatcher's bound: the child fuzzer holds that
  // Windows names hold no double quote: a home with one is not a case.
  if (home.find('"') != std::string::npos)
    return;
  std::string expected = start.text;
  for (const auto &arg : args)
    expected += std::string(start.separator) + quoted(arg);
  if (!args.empty() || child.closeWithoutArgs)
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
    FUZZ_CHECK(find_command(suggested) || suggested == "BATCH");
    FUZZ_CHECK(near.caseOnly == (distance == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string word = parts[0];
  std::string home = parts.size() > 1 ? parts[1] : "D:\\Vek";
  CommandStart start = command_start(word, home);
  checkChild(word, home, start,
             std::vector<std::string>(parts.begin() + std::min<std::size_t>(2, parts.size()),
                                      parts.end()));
  checkSuggestion(word);

  if (const CommandRow *row = find_command(word)) {
    FUZZ_CHECK(row->word == word);
    FUZZ_CHECK(start.separator == row->separator && start.search == row->search);
    std::size_t filled = 0;
    std::size_t places = template_places(row->format);
    for (std::size_t i = 0; i < places; i++)
      filled += row->args[i] == TemplateArg::Home ? home.size() : std::string_view(kArchDir).size();
    FUZZ_CHECK(start.text.size() == row->format.size() - 2 * places + filled);
    FUZZ_CHECK(start.text.substr(0, row->format.find("%s")) ==
               row->format.substr(0, row->format.find("%s")));
    return 0;
  }
  std::string prefix = word.ends_with(".sh") ? "\"sh " : word.ends_with(".pl") ? "\"perl " : "\"";
  FUZZ_CHECK(start.separator == " " && start.search == (prefix == "\"" ? ProgramSearch::CommandWord
                                                                       : ProgramSearch::PathOnly));
  FUZZ_CHECK(start.text == prefix + word);
  return 0;
}
