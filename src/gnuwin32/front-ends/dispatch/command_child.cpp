#include "command_child.h"

#include <algorithm>

#include "cmdtable.h"

namespace {

/// Splits the start of a command's line (its leading outer quote already
/// taken off) into the program and what follows it.
void splitProgram(std::string_view start, Child &child) {
  if (!start.empty() && start.front() == '"') {
    auto close = start.find('"', 1);
    child.quoteProgram = true;
    child.program = std::string(start.substr(1, close - 1));
    child.fixed = std::string(start.substr(close + 1));
    return;
  }
  auto end = std::min(start.find(' '), start.size());
  child.quoteProgram = false;
  child.program = std::string(start.substr(0, end));
  child.fixed = std::string(start.substr(end));
}

}  // namespace

Child command_child(std::string_view word, std::string_view home, std::vector<std::string> args) {
  CommandStart start = command_start(word, home);
  Child child;
  std::string_view text = start.text;
  text.remove_prefix(1);  // the outer quote, written again by the renderer
  if (start.search != ProgramSearch::CommandWord) {  // a row, or "sh "/"perl " before it
    splitProgram(text, child);
    child.search = start.search;
  } else {
    // The word as it is, found in the interpreter's order.
    child.quoteProgram = false;
    child.program = std::string(text);
    child.search = ProgramSearch::CommandWord;
  }
  child.separator = std::string(start.separator);
  child.args = std::move(args);
  // Without arguments the interpreter would take the last quote of the line
  // for the closing one: the quoted program path of ""H/bin/x64/Vekterm.exe"
  // -e ... would run on to the end and name no program. So a start that holds
  // quotes of its own still gets the closing quote; one without needs none.
  child.closeWithoutArgs = text.find('"') != std::string_view::npos;
  return child;
}
