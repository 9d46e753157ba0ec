// The architecture dispatcher: its options and VEK_ARCH, "-V:TAG", its choice
// of target and its command line. No crash, the architecture within its
// buffer, the line within its 9,999 characters, every refusal with its status;
// a version chosen only when it matches the tag and no matching record is
// newer; with a known architecture, every passed-on argument comes back
// exactly when the line is split by the documented rules. Input parts: the
// program name, VEK_ARCH ("\x01" alone: unset), then the arguments.
#include <cstring>

#include "argv_rules.h"
#include "exit_status.h"
#include "fuzz_input.h"
#include "vekfe_line.h"
#include "vekfe_version.h"

namespace {

/// Installed versions in both scopes, among them one whose home is gone.
const std::vector<VersionRecord> kRecords = {
    {"4.6.0 Pre-release", "C:\\Program Files\\Vek\\Vek-4.6.0", RecordScope::Machine, true},
    {"4.5.2 Pre-release", "C:\\Program Files\\Vek\\Vek-4.5.2", RecordScope::Machine, true},
    {"4.6.1 Pre-release", "C:\\Users\\Zoë\\Vek-4.6.1", RecordScope::User, true},
    {"4.6.0", "C:\\Users\\Zoë\\Vek-4.6.0", RecordScope::User, true},
    {"4.4.0 Pre-release", "C:\\gone", RecordScope::Machine, false},
    {"10.0.0rc1", "\\\\server\\Vek", RecordScope::Machine, true},
};

/// The home that the tag chooses, checked against the records; the own home
/// when there is no tag; std::nullopt when nothing would start.
std::optional<std::string> checkedHome(VersionRequest &version, const FeOptions &options,
                                       bool script) {
  if (!version)
    return std::string("C:\\Vek");
  VersionChoice choice = choose_version(kRecords, version.tag(), options.arch, script,
                                        [](const std::string &path) {
                                          return path.size() % 3 != 0;
                                        });
  if (choice.outcome == VersionOutcome::EmptyTag)
    FUZZ_CHECK(version.tag().empty() && !choice.record);
  if (choice.outcome == VersionOutcome::NoMatch)
    FUZZ_CHECK(!choice.record && choice.candidates.empty());
  for (const VersionRecord &record : kRecords) {
    bool matches = version_matches(label_version(record.label), version.tag());
    FUZZ_CHECK(!matches || choice.record);
    if (matches && choice.record)
      FUZZ_CHECK(
          compare_versions(label_version(choice.record->label), label_version(record.label)) >= 0);
  }
  if (choice.record)
    FUZZ_CHECK(version_matches(label_version(choice.record->label), version.tag()));
  if (choice.outcome != VersionOutcome::Chosen) {
    FUZZ_CHECK(!version_refusal_message(choice, version.tag(), kRecords).empty());
    return std::nullopt;
  }
  FUZZ_CHECK(choice.program == fe_program_path(choice.record->home, options.arch, script));
  return choice.record->home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  std::string program = parts[0];
  std::string vekArch = parts.size() > 1 ? parts[1] : "\x01";
  std::vector<std::string> list = {program};
  if (parts.size() > 2)
    list.insert(list.end(), parts.begin() + 2, parts.end());
  ArgVector given(list);
  VersionRequest version(given.argc(), given.argv());
  if (version) {
    FUZZ_CHECK(list.size() >= 2 && list[1].rfind("-V:", 0) == 0 &&
               version.tag() == list[1].substr(3));
    FUZZ_CHECK(version.argc() == given.argc() - 1 && version.argv()[version.argc()] == nullptr);
    list.erase(list.begin() + 1);
  } else {
    FUZZ_CHECK(list.size() < 2 || list[1].rfind("-V:", 0) != 0);
  }
  // What follows the tag is read as the dispatcher's own arguments.
  ArgVector args(list);
  if (version)
    for (int i = 0; i < args.argc(); i++)
      FUZZ_CHECK(std::strcmp(args.argv()[i], version.argv()[i]) == 0);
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
  std::optional<std::string> chosen = checkedHome(version, options, script);
  if (!chosen)
    return 0;
  const std::string home = *chosen;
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
