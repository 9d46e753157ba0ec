#include "cmdtable.h"

namespace {

// Every row's program and text are what the renderer writes as they stand:
// the program holds no blank or quote, so the line's quotes are its own.
static_assert([] {
  for (const auto &row : kCommandTable)
    if (row.program.empty() || row.program.find_first_of(" \"%") != std::string_view::npos)
      return false;
  return true;
}());

constexpr std::string_view kListHead = "where 'command' is one of:\n";

}  // namespace

const CommandRow *find_command(std::string_view word) {
  for (const auto &row : kCommandTable)
    if (row.word == word)
      return &row;
  return nullptr;
}

std::vector<std::string_view> command_words() {
  std::vector<std::string_view> words;
  for (const auto &row : kCommandTable) {
    words.push_back(row.word);
    if (row.word == kBatchListedAfter)
      words.push_back(kBatchWord);
  }
  return words;
}

std::string command_list_text() {
  std::string text(kListHead);
  for (std::string_view word : command_words()) {
    const CommandRow *row = find_command(word);
    text += "  ";
    text += word;
    text += row ? row->summary : kBatchSummary;
    text += '\n';
  }
  return text;
}

std::string filled_fixed_text(const CommandRow &row, std::string_view home) {
  std::string out;
  std::string_view fixed = row.fixed;
  for (std::size_t at; (at = fixed.find("%s")) != std::string_view::npos;) {
    out += fixed.substr(0, at);
    out += home;
    fixed.remove_prefix(at + 2);
  }
  out += fixed;
  return out;
}
