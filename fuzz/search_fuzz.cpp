// The order in which a program name is looked for: no crash; every candidate
// is the name in one place, bare or with one of the extensions; a name that
// names a place is tried only there; without relative entries no candidate
// leaves the drive or share folders named. Input parts: a flags byte, the
// name, PATH, PATHEXT.
#include "fuzz_input.h"
#include "search_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  while (parts.size() < 4)
    parts.emplace_back();
  unsigned flags = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]);
  bool currentFirst = flags & 1, relative = flags & 2;
  const std::string &name = parts[1], &path = parts[2], &pathext = parts[3];
  std::vector<std::string> got = search_candidates(name, currentFirst, relative, path, pathext);

  std::vector<std::string> exts = split_search_list(pathext.empty() ? ".COM;.EXE;.BAT;.CMD"
                                                                    : pathext);
  std::vector<std::string> dirs = split_search_list(path);
  for (const auto &d : dirs)
    FUZZ_CHECK(!d.empty() && d.find('"') == std::string::npos);
  FUZZ_CHECK(got.size() <= (dirs.size() + 1) * (exts.size() + 1));
  if (name.empty()) {
    FUZZ_CHECK(got.empty());
    return 0;
  }
  bool place = name.find_first_of("\\/:") != std::string::npos;
  if (place)
    FUZZ_CHECK(got.size() <= exts.size() + 1);
  for (const auto &c : got) {
    bool matches = c.ends_with(name);
    for (const auto &e : exts)
      matches |= c.ends_with(name + e);
    FUZZ_CHECK(matches);
    if (place)
      FUZZ_CHECK(c.starts_with(name));
    else if (!relative && !(currentFirst && c.starts_with(".\\")))
      FUZZ_CHECK(is_absolute_folder(c));
  }
  return 0;
}
