#include "command_child.h"

#include "cmdtable.h"
#include "layout.h"

namespace {

struct Fallback {
  std::string_view suffix;
  std::string_view tool;
};

/// A word that no row holds, by its ending: a script for the tool that runs it.
constexpr auto kFallbacks = std::to_array<Fallback>({{".sh", "sh"}, {".pl", "perl"}});

Child rowChild(const CommandRow &row, std::string_view home) {
  Child child;
  child.search = row.search;
  child.quoteProgram = row.search == ProgramSearch::Installed;
  child.program = child.quoteProgram
                      ? std::string(home) + "/" + kArchDir + "/" + std::string(row.program)
                      : std::string(row.program);
  child.fixed = filled_fixed_text(row, home);
  child.separator = std::string(row.separator);
  return child;
}

Child fallbackChild(std::string_view word) {
  Child child;
  child.quoteProgram = false;
  child.separator = " ";
  for (const auto &fallback : kFallbacks)
    if (word.ends_with(fallback.suffix)) {
      child.program = std::string(fallback.tool);
      child.fixed = " " + std::string(word);
      child.search = ProgramSearch::PathOnly;
      return child;
    }
  // The word as it is, found in the interpreter's order.
  child.program = std::string(word);
  child.search = ProgramSearch::CommandWord;
  return child;
}

}  // namespace

Child command_child(std::string_view word, std::string_view home, std::vector<std::string> args) {
  const CommandRow *row = find_command(word);
  Child child = row ? rowChild(*row, home) : fallbackChild(word);
  child.args = std::move(args);
  // Without arguments the interpreter would take the last quote of the line
  // for the closing one: the quoted program path of ""H/bin/x64/Vekterm.exe"
  // -e ... would run on to the end and name no program. So a line that holds
  // quotes of its own still gets the closing quote; one without needs none.
  child.closeWithoutArgs = child.quoteProgram || child.program.find('"') != std::string::npos ||
                           child.fixed.find('"') != std::string::npos;
  return child;
}
