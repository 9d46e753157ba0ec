/*
 * Drives a console program inside a tmux pane by running tmux commands through a Unix shell. Each
 * object talks to a server on its own socket, with one session named t, so start must succeed
 * before the pane can be read or typed into. Screen text and cursor position come back through
 * files in dir_, which the shell writes and read_file reads; the wait functions poll these. The
 * program's result comes through probe.txt, which notes polls.
 */
#include "tmux_pane.h"

#include <windows.h>

#include <cctype>

#include "frontend_testing.h"
#include "text.h"
#include "trees.h"

std::optional<std::string> TmuxPane::unavailable() {
  if (!unix_program_exists("/usr/bin/tmux"))
    return "tmux is not installed";
  if (!unix_path(build_root() + L"\\wine-run") || !unix_path(test_bin() + L"\\conprobe.exe"))
    return "not under Wine";
  return std::nullopt;
}

// Windows process ids repeat across Wine prefixes: two build trees that test
// at once must not share a tmux server.
TmuxPane::TmuxPane(std::wstring notes_dir)
    : dir_(std::move(notes_dir)),
      socket_("vektest-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount64())) {}

TmuxPane::~TmuxPane() { kill(); }

std::string TmuxPane::tmux() const { return "/usr/bin/tmux -L " + socket_; }

// Ends only the server on this object's socket. The error text is dropped because there may be no
// server, as when start was never called.
void TmuxPane::kill() { run_unix_script(tmux() + " kill-server 2>/dev/null"); }

bool TmuxPane::start(const std::wstring &program, const std::vector<std::string> &args,
                     const std::map<std::string, std::string> &env) {
  // Notes left by an earlier run would make notes() return at once with the old status.
  DeleteFileW((dir_ + L"\\probe.txt").c_str());
  std::string command = "env";
  for (const auto &[name, value] : env)
    command += " " + shell_quoted(name + "=" + value);
  command += " " + shell_quoted(*unix_path(build_root() + L"\\wine-run")) + " " +
             shell_quoted(*unix_path(test_bin() + L"\\conprobe.exe")) + " " +
             shell_quoted(narrow(dir_ + L"\\probe.txt")) + " " + shell_quoted(narrow(program));
  for (const auto &a : args)
    command += " " + shell_quoted(a);
  // A pane closes when its command ends; the sleep keeps the last screen readable after the
  // program has exited.
  command += "; sleep 120";
  // The empty configuration keeps the user's tmux settings out. The command is quoted a second
  // time because this shell strips one layer before tmux hands the rest to the pane's shell.
  return run_unix_script(tmux() + " -f /dev/null new-session -d -s t -x 150 -y 40 " +
                         shell_quoted(command)) == 0;
}

std::string TmuxPane::text() {
  std::wstring file = dir_ + L"\\pane.txt";
  run_unix_script(tmux() + " capture-pane -p -t t > " + shell_quoted(*unix_path(file)));
  return read_file(file);
}

int TmuxPane::cursor_column() {
  std::wstring file = dir_ + L"\\cursor.txt";
  run_unix_script(tmux() + " display-message -p -t t '#{cursor_x}' > " +
                  shell_quoted(*unix_path(file)));
  std::string column = read_file(file);
  return column.empty() || !std::isdigit(static_cast<unsigned char>(column[0])) ? -1
                                                                                : std::stoi(column);
}

bool TmuxPane::wait_for(const std::string &expected, unsigned timeoutMs) {
  // The time is checked before each look, so a timeout of 0 returns false without reading the
  // pane.
  for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(200))
    if (text().find(expected) != std::string::npos)
      return true;
  return false;
}

bool TmuxPane::wait_for_column(int column, unsigned timeoutMs) {
  for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(100))
    if (cursor_column() == column)
      return true;
  return false;
}

void TmuxPane::keys(const std::string &typed) {
  // With -l the text is taken literally: Enter is typed as five letters, not pressed as a key.
  run_unix_script(tmux() + " send-keys -t t -l " + shell_quoted(typed));
}

void TmuxPane::press(const std::string &names) {
  // Left unquoted so that the shell splits several names, such as C-c Enter, into separate keys.
  run_unix_script(tmux() + " send-keys -t t " + names);
}

void TmuxPane::type(const std::string &line) {
  run_unix_script(tmux() + " send-keys -t t -l " + shell_quoted(line) + " && " + tmux() +
                  " send-keys -t t Enter");
}

std::map<std::string, std::string> TmuxPane::notes(unsigned timeoutMs) {
  std::wstring file = dir_ + L"\\probe.txt";
  for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep(200)) {
    std::string probe = read_file(file);
    // Until a status appears the run counts as unfinished, and the notes so far are not returned.
    if (probe.find("status") == std::string::npos)
      continue;
    std::map<std::string, std::string> found;
    std::size_t pos = 0;
    while (pos < probe.size()) {
      std::size_t end = probe.find('\n', pos);
      std::string line = probe.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      auto blank = line.find(' ');
      // Splits at the first blank: the line "status 0" gives found["status"] = "0", and a line
      // without a blank gets an empty value.
      found[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
      pos = end == std::string::npos ? probe.size() : end + 1;
    }
    return found;
  }
  return {};
}
