/*
 * Turns the bytes of an environment file into expected assignments and warnings. model_environ
 * normalises the bytes, cuts the text into pieces, and sends each well-formed line's value through
 * expand, which resolves its "${...}" terms with term, and then through unquote. Model keeps the
 * variables from one line to the next, so lines must be handled in file order: an assignment
 * changes what later lines expand to. Names and rejected lines pass through shown before they
 * enter a warning.
 */
#include "environ_model.h"

#include <cstdio>

namespace {

// The line feed counts: 99,998 bytes and a feed still make one whole piece.
constexpr std::size_t kPiece = 99999;
constexpr std::size_t kExpandedMax = 99999;
constexpr std::size_t kWarningMax = 2047;

bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && white(s[a]))
    a++;
  while (b > a && white(s[b - 1]))
    b--;
  return s.substr(a, b - a);
}

/// CR LF read as LF; a Ctrl-Z as the very last byte dropped.
std::string asText(const std::string &raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); i++) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
      continue;
    if (raw[i] == '\x1a' && i + 1 == raw.size())
      continue;
    out += raw[i];
  }
  return out;
}

struct Model {
  std::map<std::string, std::string> vars;
  bool (*refused)(const std::string &);

  std::optional<std::string> get(const std::string &n) const {
    auto it = vars.find(n);
    if (it == vars.end())
      return std::nullopt;
    return it->second;
  }

  // Each round keeps only a part of t, so the loop ends. With X and Y unset, "${X:-${Y-z}}"
  // becomes "${Y-z}" and then "z".
  std::string term(std::string t) const {
    for (;;) {  // a default that is one term is evaluated in turn
      if (t.size() < 3 || t.compare(0, 2, "${") != 0 || t.back() != '}')
        return t;
      std::string inner = trim(t.substr(2, t.size() - 3));
      if (inner.empty())
        return "";
      std::size_t h = inner.find('-');
      if (h == std::string::npos) {
        auto v = get(inner);
        return v ? *v : "";
      }
      // The colon makes a variable that is set but empty take the default too: with E empty,
      // "${E:-x}" gives "x" and "${E-x}" gives "".
      bool colon = h >= 2 && inner[h - 1] == ':';
      auto v = get(inner.substr(0, colon ? h - 1 : h));
      if (v && (!colon || !v->empty()))
        return *v;
      t = inner.substr(h + 1);
    }
  }

  /// The expanded value; std::nullopt when it would be too long.
  std::optional<std::string> expand(const std::string &value) const {
    std::string out;
    std::size_t at = 0;
    auto add = [&](const std::string &s) {
      if (out.size() + s.size() > kExpandedMax)
        return false;
      out += s;
      return true;
    };
    for (;;) {
      std::size_t d = value.find("${", at);
      // Expansion stops at the first dollar sign not followed by a brace.
      std::size_t firstDollar = value.find('$', at);
      if (firstDollar == std::string::npos || firstDollar != d)
        break;
      // Counts inner braces to find the term's own end: in "${A-${B}}" the brace at 7 closes B and
      // the one at 8 closes the term.
      std::size_t depth = 0, close = std::string::npos;
      for (std::size_t i = d + 2; i < value.size(); i++) {
        if (value[i] == '{')
          depth++;
        else if (value[i] == '}') {
          if (depth == 0) {
            close = i;
            break;
          }
          depth--;
        }
      }
      if (close == std::string::npos)
        break;
      if (!add(value.substr(at, d - at)) || !add(term(value.substr(d, close - d + 1))))
        return std::nullopt;
      // Goes on after the term, so a "${" in inserted text is not expanded again.
      at = close + 1;
    }
    if (!add(value.substr(at)))
      return std::nullopt;
    return out;
  }

  static std::string unquote(const std::string &v) {
    std::string out;
    char q = 0;
    for (std::size_t i = 0; i < v.size(); i++) {
      char c = v[i];
      // Looks at one character back only: outside quotes, two backslashes and a quote give one
      // backslash and a literal quote.
      bool escaped = i > 0 && v[i - 1] == '\\';
      char next = i + 1 < v.size() ? v[i + 1] : 0;
      if (q == 0 && (c == '\'' || c == '"') && !escaped) {
        q = c;
      } else if (q != 0 && c == q && !escaped) {
        q = 0;
      } else if (q == 0 && c == '\\') {
        if (next == '\n')
          i++;
        else if (next == '\\')
          out += '\\';
      } else if (q != 0 && c == '\\' && next == q) {
      } else {
        out += c;
      }
    }
    return out;
  }
};

std::string shown(const std::string &s, std::size_t limit = std::string::npos) {
  std::string out;
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    std::string part(1, c);
    if ((b < 32 && c != '\t') || b == 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      part = hex;
    }
    // Stops before a part that does not fit, so a four-character escape is never split.
    if (out.size() + part.size() > limit)
      break;
    out += part;
  }
  return out;
}

/// The warning about a variable that was not set, as its buffer of 1,024
/// bytes holds it.
std::string problem(const std::string &name) {
  return ("Problem in setting variable '" + shown(name) + "' in Vekenviron").substr(0, 1023);
}

}  // namespace

ModelResult model_environ(const std::string &raw, const std::string &name,
                          std::map<std::string, std::string> vars,
                          bool (*refused)(const std::string &)) {
  Model m{std::move(vars), refused};
  ModelResult r;
  std::string start = raw.substr(0, 3);
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    r.warning = "\n   File " + name + " is in UTF-16, which is not read: save it as UTF-8\n" +
                "   It was ignored\n";
    return r;
  }
  std::string text = asText(start == "\xEF\xBB\xBF" ? raw.substr(3) : raw);
  std::string warn;
  bool anyRejected = false;
  auto heading = [&] {
    if (anyRejected)
      return;
    anyRejected = true;
    // 22 is the length of the closing line, whose room is kept free from here on.
    warn = ("\n   File " + name + " contains invalid line(s)").substr(0, kWarningMax - 22);
  };
  std::size_t at = 0;
  bool skipping = false;
  while (at < text.size()) {
    std::size_t feed = text.find('\n', at);
    std::size_t len = feed == std::string::npos ? text.size() - at : feed - at + 1;
    bool hasFeed = feed != std::string::npos && len <= kPiece;
    if (len > kPiece)
      len = kPiece;
    // Without a feed, a piece of exactly kPiece bytes counts as cut off, even at the end of the
    // text.
    bool complete = hasFeed || (at + len == text.size() && len < kPiece);
    std::string piece = text.substr(at, len);
    at += len;
    if (skipping) {
      skipping = !complete;
      continue;
    }
    std::string t = trim(piece);
    if (t.empty() || t[0] == '#')
      continue;
    std::size_t eq = t.find('=');
    if (eq != std::string::npos && complete && t.find('\0') == std::string::npos) {
      std::string n = trim(t.substr(0, eq));
      if (n.empty())
        continue;
      // Expansion comes before unquoting, so quotes and backslashes inside a variable's value are
      // processed as well.
      std::optional<std::string> v = m.expand(trim(t.substr(eq + 1)));
      if (!v) {
        r.problems.push_back(problem(n));
        continue;
      }
      // Nothing is assigned here, but a value of two quotes is not yet empty and goes on to remove
      // the variable below.
      if (v->empty())
        continue;
      std::string value = Model::unquote(*v);
      // Recorded before the refusal check, because a refused name is handed over too.
      r.assignments.push_back(n + "=" + value);
      if (m.refused(n)) {
        r.problems.push_back(problem(n));
      } else if (value.empty()) {
        m.vars.erase(n);
      } else {
        m.vars[n] = value;
      }
      continue;
    }
    heading();
    std::string s = shown(t);
    // 7 is the line break and indent, 15 the truncation mark, 45 the shortened text. A line that
    // fits neither way is left out.
    if (warn.size() + 7 + s.size() + 22 <= kWarningMax)
      warn += "\n      " + s;
    else if (warn.size() + 7 + 15 + 22 + 45 <= kWarningMax)
      warn += "\n      " + shown(t, 45) + "[... truncated]";
    if (!complete) {
      if (warn.size() + 11 + 22 <= kWarningMax)
        warn += " (too long)";
      skipping = true;
    }
  }
  if (anyRejected) {
    // Holds whenever a heading was written, since each addition above left these 22 bytes free.
    if (warn.size() + 22 <= kWarningMax)
      warn += "\n   They were ignored\n";
    r.warning = warn;
  }
  return r;
}
