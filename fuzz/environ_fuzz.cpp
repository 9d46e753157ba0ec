// The environment file reader on a whole file, against an environment in
// memory: no access outside its buffers, every bound kept, the warning always
// closed, and no line that stands alone lost.
#include <cstring>
#include <map>
#include <set>

#include "environ_model.h"
#include "fuzz_input.h"
#include "memory_environ.h"

namespace {

using namespace vekenviron;

const std::string kFile = "C:\\Vek/etc/Vekcmd_environ";

bool isSimpleName(std::string_view s) {
  if (s.empty() || s.size() > 8)
    return false;
  for (char c : s)
    if (c < 'A' || c > 'Z')
      return false;
  return true;
}

bool isSimpleValue(std::string_view s) {
  if (s.empty() || s.size() > 16)
    return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return false;
  return true;
}

/// The lines "NAME=value" of plain letters and digits that fit one piece:
/// each must reach the environment whatever surrounds it.
std::vector<std::string> standAloneAssignments(std::string_view file) {
  std::vector<std::string> found;
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF"))
    return found;  // UTF-16: nothing is read
  if (file.starts_with("\xEF\xBB\xBF"))
    file.remove_prefix(3);
  while (!file.empty()) {
    std::size_t feed = file.find('\n');
    std::string_view line = file.substr(0, feed);
    std::size_t equals = line.find('=');
    if (line.size() < kMaxPiece && equals != std::string_view::npos &&
        isSimpleName(line.substr(0, equals)) && isSimpleValue(line.substr(equals + 1)))
      found.emplace_back(line);
    if (feed == std::string_view::npos)
      break;
    file.remove_prefix(feed + 1);
  }
  return found;
}

void checkWarning(const std::string &w, bool last) {
  if (w.starts_with("Problem in setting variable '")) {
    // Formatted into its buffer, so a long name cuts it short.
    FUZZ_CHECK(w.size() < kProblemBufferSize);
    FUZZ_CHECK(w.ends_with("' in Vekenviron") || w.size() == kProblemBufferSize - 1);
  } else {
    FUZZ_CHECK(last);
    FUZZ_CHECK(w.size() <= kMaxWarning);
    if (w == utf16_warning(kFile))
      return;
    FUZZ_CHECK(w.starts_with("\n   File " + kFile + " contains invalid line(s)"));
    FUZZ_CHECK(w.ends_with(kClosing));
  }
  for (char c : w) {
    auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 || c == '\n' || c == '\t');
    FUZZ_CHECK(byte != 0x7f);
  }
}

bool refused(const std::string &name) { return name.find('!') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string content(reinterpret_cast<const char *>(data), size);
  // Small reads now and then, so that pieces cross the reader's refills.
  std::size_t chunk = size % 3 == 0 && size < 4096 ? 1 + size % 13 : 65536;
  const std::map<std::string, std::string> vars = {{"A", "aa"},
                                                   {"E", ""},
                                                   {"UP", "D:\\Users\\me"},
                                                   {"Q", "'\"\\"},
                                                   {"BIG", std::string(30000, 'b')}};
  MemoryEnviron env(content, vars, chunk);
  env.refuse = refused;
  read_environ(kFile, env);

  // The same file read rule by rule.
  ModelResult model = model_environ(content, kFile, vars, refused);
  FUZZ_CHECK(env.assignments == model.assignments);
  std::vector<std::string> problems = env.warnings;
  std::string rejected;
  if (!problems.empty() && problems.back().starts_with("\n   File ")) {
    rejected = problems.back();
    problems.pop_back();
  }
  FUZZ_CHECK(rejected == model.warning);
  FUZZ_CHECK(problems == model.problems);

  for (std::size_t i = 0; i < env.warnings.size(); i++)
    checkWarning(env.warnings[i], i + 1 == env.warnings.size());
  std::set<std::string> handed;
  for (std::size_t i = 0; i < env.assignments.size(); i++) {
    const std::string &a = env.assignments[i];
    FUZZ_CHECK(a.size() + 1 <= env.sizes[i]);
    std::size_t equals = a.find('=');
    FUZZ_CHECK(equals != std::string::npos && equals > 0);
    FUZZ_CHECK(!is_white(a.front()) && !is_white(a[equals - 1]));
    FUZZ_CHECK(a.size() - equals - 1 <= kMaxExpanded);
    handed.insert(a);
  }
  for (const auto &line : standAloneAssignments(content))
    FUZZ_CHECK(handed.count(line) == 1);
  return 0;
}
