// The command table: the start of a command's line for any word and home. No
// crash; a row's template filled in every place and nothing else changed; any
// other word after its fallback prefix, unchanged. Input parts: the word, then
// the home.
#include "cmdtable.h"
#include "fuzz_input.h"
#include "layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string word = parts[0];
  std::string home = parts.size() > 1 ? parts[1] : "D:\\Vek";
  CommandStart start = command_start(word, home);

  if (const CommandRow *row = find_command(word)) {
    FUZZ_CHECK(row->word == word);
    FUZZ_CHECK(start.separator == row->separator && start.kind == row->kind);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < row->argCount; i++)
      filled += row->args[i] == TemplateArg::Home ? home.size() : std::string_view(kArchDir).size();
    FUZZ_CHECK(start.text.size() == row->format.size() - 2 * row->argCount + filled);
    FUZZ_CHECK(start.text.substr(0, row->format.find("%s")) ==
               row->format.substr(0, row->format.find("%s")));
    return 0;
  }
  FUZZ_CHECK(start.separator == " " && start.kind == ProgramKind::Named);
  std::string prefix = word.ends_with(".sh") ? "\"sh " : word.ends_with(".pl") ? "\"perl " : "\"";
  FUZZ_CHECK(start.text == prefix + word);
  return 0;
}
