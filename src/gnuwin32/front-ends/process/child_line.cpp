#include "child_line.h"

#include <cstdio>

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
    if (child.bound == LineBound::WholeLine &&
        line.size() + child.separator.size() + len > kWholeLineLimit)
      return false;
    line += child.separator;
    if (child.bound == LineBound::EachArgumentLine && line.size() + len > kDispatcherArgumentLimit)
      return false;
    appendQuoted(line, arg);
  }
  return true;
}

bool headFits(const std::string &head, LineBound bound) {
  switch (bound) {
    case LineBound::EachArgumentLine:
      return head.size() <= kWholeLineLimit;
    case LineBound::WholeLine:
    case LineBound::ProgramAndFixedText:
      return head.size() <= kWholeLineLimit;
    case LineBound::Unbounded:
      break;
  }
  return true;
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
  bool closed = child.interpreterForm && (!child.args.empty() || child.closeWithoutArgs);
  if (closed) {
    if (child.bound == LineBound::WholeLine && line.size() + 1 > kWholeLineLimit)
      return std::nullopt;
    line += '"';
  }
  ChildLine rendered;
  // A program started directly gets the line without the two quotes written
  // for the interpreter, and with every quote of its own closed: the
  // interpreter's rule (its first and its last quote go) would take the
  // program's own closing quote from a line that has no closing one.
  rendered.forProgram = child.interpreterForm ? line.substr(1, line.size() - 1 - (closed ? 1 : 0))
                                              : line;
  rendered.forInterpreter = std::move(line);
  return rendered;
}

std::string quoted_argument(const std::string &arg) {
  std::string quoted;
  appendQuoted(quoted, arg);
  return quoted;
}

std::vector<std::string> argument_list(int first, int argc, char **argv) {
  std::vector<std::string> args;
  for (int i = first; i < argc; i++)
    args.emplace_back(argv[i]);
  return args;
}

int report_line_too_long() {
  std::fputs("command line too long\n", stderr);
  return kLineTooLong;
}
