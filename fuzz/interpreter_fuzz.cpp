// Arguments through the command interpreter: every argument that is not
// refused comes back exactly, through a batch file's %* and each %n, when the
// line is read by the interpreter's rules; nothing in it acts on the line or
// names a variable; and a refusal names the first argument that needs one.
#include "argv_rules.h"
#include "fuzz_input.h"
#include "interpreter_args.h"
#include "interpreter_model.h"

namespace {

void checkLine(const std::string &line, const std::string &file,
               const std::vector<std::string> &args) {
  FUZZ_CHECK(line.size() >= 2 && line.front() == '"' && line.back() == '"');
  // The interpreter takes the first character and the last quote away.
  std::optional<std::string> expanded = interpreter_expand_percents(
      line.substr(1, line.size() - 2));
  FUZZ_CHECK(expanded);
  FUZZ_CHECK(interpreter_nothing_live(*expanded));
  std::string head = "\"" + file + "\"";
  FUZZ_CHECK(expanded->starts_with(head));
  std::string all = expanded->substr(head.size());
  FUZZ_CHECK(split_arguments(all) == args);
  std::vector<std::string> params = batch_parameters(all);
  FUZZ_CHECK(params.size() == args.size());
  for (std::size_t i = 0; i < params.size(); i++)
    FUZZ_CHECK(split_arguments(params[i]) == std::vector<std::string>{args[i]});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  InterpreterSettings settings{(data[0] & 1) == 0, (data[0] & 2) != 0, (data[0] & 16) != 0};
  const std::string file = data[0] & 4 ? "C:\\100%\\t.bat" : "C:\\t\\tool.bat";
  std::vector<std::string> args = split_at_nul(data + 1, size - 1);
  // The first piece as the command's own argument (a script's name, a path).
  std::vector<std::string> commandArgs;
  if ((data[0] & 8) && !args.empty()) {
    commandArgs.push_back(args.front());
    args.erase(args.begin());
  }

  bool commandArgRefused = !commandArgs.empty() &&
                           !interpreter_refusal(commandArgs[0], settings).empty();
  std::size_t firstRefused = 0;
  for (std::size_t i = 0; i < args.size() && !firstRefused; i++)
    if (!interpreter_refusal(args[i], settings).empty())
      firstRefused = i + 1;
  InterpreterSettings forFile = settings;
  forFile.expandsParametersAgain = false;  // the file is no parameter
  bool fileRefused = !interpreter_refusal(file, forFile).empty();

  InterpreterLine built = interpreter_line_for_file(file, "", commandArgs, " ", args, settings);
  if (fileRefused) {
    FUZZ_CHECK(!built.reason.empty() && built.refused == 0 && built.line.empty());
    return 0;
  }
  if (commandArgRefused) {
    FUZZ_CHECK(!built.reason.empty() && built.part == LinePart::CommandArg && built.refused == 1 &&
               built.line.empty());
    return 0;
  }
  if (firstRefused) {
    FUZZ_CHECK(!built.reason.empty() && built.part == LinePart::PassedArg &&
               built.refused == firstRefused && built.line.empty());
    return 0;
  }
  FUZZ_CHECK(built.reason.empty());
  for (const auto &arg : args) {
    FUZZ_CHECK(arg.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(settings.extensions || arg.find('%') == std::string::npos);
    FUZZ_CHECK(!settings.delayedExpansion || arg.find('!') == std::string::npos);
    FUZZ_CHECK(!settings.expandsParametersAgain || arg.find('%') == std::string::npos);
  }
  args.insert(args.begin(), commandArgs.begin(), commandArgs.end());
  // What the interpreter reads holds the file with each % already lone.
  checkLine(built.line, file, args);
  return 0;
}
