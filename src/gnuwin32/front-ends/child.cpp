#include "child.h"

#include "quoted_arg.h"

namespace {

void appendQuoted(std::string &line, const std::string &arg) {
  std::size_t len = quoted_arg_len(arg.c_str());
  std::size_t old = line.size();
  line.resize(old + len + 1, '\0');  // quoted_arg_cat appends at the first NUL
  quoted_arg_cat(line.data() + old, arg.c_str());
  line.resize(old + len);
}

/// Appends each passed argument after its separator; false when the bound
/// does not hold for one of them (the line is then of no use).
bool appendArguments(std::string &line, const Child &child) {
  for (const auto &arg : child.args) {
    std::size_t len = quoted_arg_len(arg.c_str());
    if (child.bound == LineBound::Fe &&
        line.size() + child.separator.size() + len > kWholeLineLimit)
      return false;
    line += child.separator;
    if (child.bound == LineBound::Dispatcher && line.size() + len > kDispatcherArgumentLimit)
      return false;
    appendQuoted(line, arg);
  }
  return true;
}

bool headFits(const std::string &head, LineBound bound) {
  switch (bound) {
    case LineBound::Dispatcher:
      return head.size() < kLineBuffer;
    case LineBound::Fe:
    case LineBound::Batch:
      return head.size() <= kWholeLineLimit;
    case LineBound::Unbounded:
      break;
  }
  return true;
}

/// What a program started directly receives of a line in the interpreter's
/// form: the interpreter takes away the first character and the last quote.
std::string withoutOuterQuotes(const std::string &text) {
  std::string inner = text.substr(1);
  if (auto last = inner.rfind('"'); last != std::string::npos)
    inner.erase(last, 1);
  return inner;
}

}  // namespace

std::optional<ChildLine> render_child(const Child &child) {
  std::string line = child.interpreterForm ? "\"" : "";
  if (child.quoteProgram)
    line += '"';
  line += child.program;
  if (child.quoteProgram)
    line += '"';
  line += child.fixed;
  if (!headFits(line, child.bound) || !appendArguments(line, child))
    return std::nullopt;
  if (child.interpreterForm && (!child.args.empty() || child.closeWithoutArgs)) {
    if (child.bound == LineBound::Fe && line.size() + 1 > kWholeLineLimit)
      return std::nullopt;
    line += '"';
  }
  ChildLine rendered;
  rendered.direct = child.interpreterForm ? withoutOuterQuotes(line) : line;
  rendered.text = std::move(line);
  return rendered;
}

std::vector<std::string> argument_list(int first, int argc, char **argv) {
  std::vector<std::string> args;
  for (int i = first; i < argc; i++)
    args.emplace_back(argv[i]);
  return args;
}
