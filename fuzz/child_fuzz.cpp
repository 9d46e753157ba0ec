// The one renderer of children's command lines: no crash; a line is refused
// exactly when its bound does not hold, and a line that is given keeps it;
// the passed arguments come back exactly when the line is split by the
// documented rules. Input parts: a flags byte (bound, quoting, forms), the
// program, the fixed text, the separator, then the arguments.
#include "argv_rules.h"
#include "child_line.h"
#include "fuzz_input.h"

namespace {

/// Whether the line of the same child without a bound breaks bound.
bool breaks(Child child, LineBound bound) {
  child.bound = LineBound::Unbounded;
  std::string head = render_child(Child{child.program,
                                        child.search,
                                        child.quoteProgram,
                                        child.fixed,
                                        child.separator,
                                        {},
                                        LineBound::Unbounded,
                                        child.interpreterForm,
                                        false})
                         ->forInterpreter;
  std::string line = head;
  switch (bound) {
    case LineBound::WholeLine:
      return render_child(child)->forInterpreter.size() > kWholeLineLimit;
    case LineBound::ProgramAndFixedText:
      return head.size() > kWholeLineLimit;
    case LineBound::EachArgumentLine:
      if (head.size() > kWholeLineLimit)
        return true;
      for (const auto &arg : child.args) {
        line += child.separator;
        Child one{"",    ProgramSearch::Installed, false, "",   "",
                  {arg}, LineBound::Unbounded,     false, false};
        line += render_child(one)->forInterpreter;
        if (line.size() > kDispatcherArgumentLimit)
          return true;
      }
      return false;
    case LineBound::Unbounded:
      break;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> parts = split_at_nul(data, size);
  while (parts.size() < 4)
    parts.emplace_back();
  unsigned flags = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]);
  Child child;
  child.bound = static_cast<LineBound>(flags & 3);
  child.quoteProgram = (flags & 4) == 0;
  child.interpreterForm = (flags & 8) == 0;
  child.closeWithoutArgs = (flags & 16) != 0;
  child.program = parts[1];
  child.fixed = parts[2];
  child.separator = parts[3];
  child.args.assign(parts.begin() + 4, parts.end());

  std::optional<ChildLine> line = render_child(child);
  FUZZ_CHECK(line.has_value() == !breaks(child, child.bound));
  if (!line)
    return 0;
  const std::string &text = line->forInterpreter;
  if (child.bound == LineBound::WholeLine || child.bound == LineBound::ProgramAndFixedText)
    FUZZ_CHECK(text.size() <= kWholeLineLimit || child.bound == LineBound::ProgramAndFixedText);
  if (child.interpreterForm) {
    // The direct line lacks the interpreter's extra first quote and the
    // closing quote written for it, and nothing else.
    bool closed = !child.args.empty() || child.closeWithoutArgs;
    FUZZ_CHECK(!text.empty() && text[0] == '"' && (!closed || text.back() == '"'));
    FUZZ_CHECK(line->forProgram == text.substr(1, text.size() - 1 - (closed ? 1 : 0)));
  } else {
    FUZZ_CHECK(line->forProgram == text);
  }

  // A quoted program without quotes or a final backslash of its own, nothing
  // fixed and blanks between the arguments: the child gets back every one.
  bool plain = child.quoteProgram && child.fixed.empty() && !child.separator.empty() &&
               child.separator.find_first_not_of(" \t") == std::string::npos &&
               child.program.find('"') == std::string::npos &&
               (child.program.empty() || child.program.back() != '\\');
  if (!plain)
    return 0;
  std::vector<std::string> got = split_arguments(line->forProgram);
  std::vector<std::string> expected = {child.program};
  expected.insert(expected.end(), child.args.begin(), child.args.end());
  FUZZ_CHECK(got == expected);
  return 0;
}
