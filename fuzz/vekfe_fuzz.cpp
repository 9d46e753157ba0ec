// The architecture dispatcher: its options and VEK_ARCH, its choice of target
// and its command line. No crash, the architecture within its buffer, the line
// within its 9,999 characters, every refusal with its status; with a known
// architecture, every passed-on argument comes back exactly when the line is
// split by the documented rules. Input parts: the program name, VEK_ARCH
// ("\x01" alone: unset), then the arguments.
#include <cstring>

#include "argv_rules.h"
#include "exit_status.h"
#include "fuzz_input.h"
#include "vekfe_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string program = parts[0];
  std::string vekArch = parts.size() > 1 ? parts[1] : "\x01";
  std::vector<std::string> list = {program};
  if (parts.size() > 2)
    list.insert(list.end(), parts.begin() + 2, parts.end());
  ArgVector args(list);
  FeOptions options = parse_fe_options(args.argc(), args.argv(),
                                       vekArch == "\x01" ? nullptr : vekArch.c_str());

  FUZZ_CHECK(options.arch.size() <= kFeArchLimit);
  FUZZ_CHECK(options.cmdarg == 1 || options.cmdarg == 3);
  if (options.action == FeAction::BadArch)
    FUZZ_CHECK(kFeBadArch == 1 && options.cmdarg == 3);
  if (options.action == FeAction::BadVekArch)
    FUZZ_CHECK(options.cmdarg == 1 && vekArch != "\x01");
  if (options.action != FeAction::Run)
    return 0;
  if (options.cmdarg == 3)
    FUZZ_CHECK(options.arch == "i386" || options.arch == "x64");
  // An architecture taken from VEK_ARCH names a folder of bin itself.
  FUZZ_CHECK(options.arch.find_first_of("/\\") == std::string::npos);
  FUZZ_CHECK(options.arch != "" && options.arch != "." && options.arch != "..");

  bool script = names_script_runner(program);
  const std::string home = "C:\\Vek";
  Child child = fe_child(home, options.arch, script, options.cmdarg, args.argc(), args.argv());
  std::optional<ChildLine> line = render_child(child);
  if (!line)
    return 0;
  const std::string &text = line->forInterpreter;
  FUZZ_CHECK(text.size() <= kWholeLineLimit);
  if (options.arch != "i386" && options.arch != "x64")
    return 0;
  // The command interpreter drops the first and the last quote.
  FUZZ_CHECK(text.size() >= 2 && text.front() == '"' && text.back() == '"');
  std::vector<std::string> got = split_arguments(text.substr(1, text.size() - 2));
  std::string target = home + "\\bin\\" + options.arch + (script ? "\\Vekscript.exe" : "\\Vek.exe");
  FUZZ_CHECK(!got.empty() && got[0] == target);
  std::vector<std::string> passed(args.texts.begin() + std::min(options.cmdarg, args.argc()),
                                  args.texts.end());
  FUZZ_CHECK(std::vector<std::string>(got.begin() + 1, got.end()) == passed);
  return 0;
}
