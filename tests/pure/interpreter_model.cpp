/*
 * Models separate steps of how cmd.exe reads a line, each as a function of the text alone, with no
 * environment lookup. Quotes are tracked by simply toggling at each one, with no escape character.
 */
#include "interpreter_model.h"

#include <algorithm>
#include <string_view>

std::optional<std::string> interpreter_expand_percents(const std::string &line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '%') {
      out += line[i++];
      continue;
    }
    std::size_t close = line.find('%', i + 1);
    if (close == std::string::npos) {
      out += line.substr(i);
      break;
    }
    std::string name = line.substr(i + 1, close - i - 1);
    if (name.empty()) {
      // Only the first % is used up; the second may open a name, so %%cd:~,% gives a single %.
      out += '%';
      i = close;
    } else if (name == "cd:~,") {
      i = close + 1;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool interpreter_nothing_live(const std::string &line) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && std::string_view("&|<>^()").find(c) != std::string_view::npos)
      return false;
  }
  // An open quote at the end also fails, since it would change how any text appended later is
  // read.
  return !quoted;
}

std::vector<std::string> batch_parameters(const std::string &text) {
  std::vector<std::string> params;
  bool quoted = false;
  std::string token;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    // For a,b "c d" this gives a, b and "c d"; separators in a row add no empty parameters.
    if (!quoted && std::string_view(" \t,;=").find(c) != std::string_view::npos) {
      if (!token.empty())
        params.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty())
    params.push_back(token);
  return params;
}

std::string interpreter_strip_outer_quotes(std::string_view line) {
  if (line.empty() || line.front() != '"')
    return std::string(line);
  // The interpreter leaves a line alone that is one quoted name holding blanks
  // and none of its special characters.
  if (std::count(line.begin(), line.end(), '"') == 2) {
    std::string_view quoted = line.substr(1, line.find('"', 1) - 1);
    if (quoted.find_first_of(" \t") != std::string_view::npos &&
        quoted.find_first_of("&<>()@^|") == std::string_view::npos)
      return std::string(line);
  }
  // With four quotes, "x" "y" loses the first and the last and becomes x" "y, while "a b" was
  // returned whole above.
  std::string inner(line.substr(1));
  if (auto last = inner.rfind('"'); last != std::string::npos)
    inner.erase(last, 1);
  return inner;
}
