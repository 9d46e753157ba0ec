/*
 * Turns a command word into the start of a command line. An exact match in kCommandTable comes
 * first and has its template filled in; other words fall back on their suffix, and then on the
 * bare word after one double quote.
 */
#include "cmdtable.h"

#include "layout.h"

namespace {

struct Fallback {
  std::string_view suffix;
  std::string_view prefix;
};

constexpr auto kFallbacks = std::to_array<Fallback>({{".sh", "\"sh "}, {".pl", "\"perl "}});
constexpr std::string_view kPlainFallback = "\"";

// The template ""%s/%s/open.exe" with home H becomes ""H/bin/x64/open.exe". Only the rest of the
// format is searched, so a "%s" inside home is copied and never filled.
std::string fill(const CommandRow &row, std::string_view home) {
  std::string out;
  std::size_t next = 0;
  std::string_view format = row.format;
  for (std::size_t at; (at = format.find("%s")) != std::string_view::npos;) {
    out += format.substr(0, at);
    out += row.args[next++] == TemplateArg::Home ? home : std::string_view(kArchDir);
    format.remove_prefix(at + 2);
  }
  out += format;
  return out;
}

}  // namespace

const CommandRow *find_command(std::string_view word) {
  for (const auto &row : kCommandTable)
    if (row.word == word)
      return &row;
  return nullptr;
}

CommandStart command_start(std::string_view word, std::string_view home) {
  if (const CommandRow *row = find_command(word))
    return {fill(*row, home), row->separator, row->search};
  for (const auto &fallback : kFallbacks)
    if (word.ends_with(fallback.suffix))
      return {std::string(fallback.prefix) + std::string(word), " ", ProgramSearch::PathOnly};
  return {std::string(kPlainFallback) + std::string(word), " ", ProgramSearch::CommandWord};
}
