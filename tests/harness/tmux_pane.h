// A Windows program at a real console for tests: Wine gives one only inside a
// terminal, so the program runs in a tmux pane (driven with send-keys, read
// with capture-pane) under conprobe, which notes the console's code pages
// before and after the run and the program's exit status.
#ifndef VEK_FRONT_ENDS_TMUX_PANE_H
#define VEK_FRONT_ENDS_TMUX_PANE_H

#include <map>
#include <optional>
#include <string>
#include <vector>

class TmuxPane {
 public:
  /// Why panes cannot be had here (no tmux, not under Wine), or nullopt.
  static std::optional<std::string> unavailable();

  /// notes_dir: where conprobe's notes and the pane's captures go.
  explicit TmuxPane(std::wstring notes_dir);
  ~TmuxPane();
  TmuxPane(const TmuxPane &) = delete;
  TmuxPane &operator=(const TmuxPane &) = delete;

  /// Starts program in a fresh pane of 150 x 40 with the environment variables
  /// given; false when tmux did not start.
  bool start(const std::wstring &program, const std::vector<std::string> &args,
             const std::map<std::string, std::string> &env = {});

  /// What the pane shows now (trailing blanks of each line dropped).
  std::string text();
  /// The column of the pane's cursor; -1 when unknown.
  int cursor_column();
  /// Waits until the pane shows text; false after the timeout.
  bool wait_for(const std::string &text, unsigned timeoutMs = 20000);
  /// Waits until the cursor stands in that column.
  bool wait_for_column(int column, unsigned timeoutMs = 20000);

  /// Types text without ending the line.
  void keys(const std::string &text);
  /// Presses keys as tmux names them (C-c, BSpace, Enter, Left, ...).
  void press(const std::string &keys);
  /// Types a line and Enter.
  void type(const std::string &line);

  /// conprobe's notes once the program has ended (before, after, status);
  /// empty after the timeout.
  std::map<std::string, std::string> notes(unsigned timeoutMs = 30000);

  /// Ends the pane and its program.
  void kill();

 private:
  std::string tmux() const;
  std::wstring dir_;
  std::string socket_;
};

#endif
