/*
 * Parses the text that the recorders write, and picks traced lines out of a program's error
 * output. read_records takes a key, a blank and an escaped value from each line and fills one
 * Record until an "end" line completes it.
 */
#include "record.h"

#include <sstream>

#include "line_escape.h"
#include "trees.h"

std::vector<Record> read_records(const std::wstring &path) {
  std::vector<Record> records;
  if (!file_exists(path))
    return records;
  std::istringstream in(read_file(path));
  std::string line;
  Record current;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? ""
                                                   : unescape_line_value(line.substr(space + 1));
    if (key == "end") {
      // Only here does a record reach the result, so one whose "end" is not yet written is left
      // out.
      records.push_back(std::move(current));
      current = Record{};
    } else if (key == "module") {
      current.module = value;
    } else if (key == "cmdline") {
      current.cmdline = value;
    } else if (key == "pid") {
      current.pid = std::stoul(value);
    } else if (key == "arg") {
      current.argv.push_back(value);
    } else if (key == "warg") {
      current.wargv.push_back(value);
    } else if (key == "cwd") {
      current.cwd = value;
    } else if (key == "env") {
      // The first equals sign splits, so a value may hold more of them. "env X=" stores an empty
      // text, "unset X" a std::nullopt.
      auto eq = value.find('=');
      current.env[value.substr(0, eq)] = value.substr(eq + 1);
    } else if (key == "unset") {
      current.env[value] = std::nullopt;
    }
  }
  return records;
}

std::vector<std::string> traced_lines(const std::string &err) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; (at = err.find(": line ", at)) != std::string::npos;) {
    at += 7;
    lines.push_back(err.substr(at, err.find('\n', at) - at));
  }
  return lines;
}
