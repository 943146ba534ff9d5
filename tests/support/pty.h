// Drives a program in a pseudo-terminal and reads its screen through
// libvterm, for end-to-end tests.
//
//   Pty pty = Pty::spawn({VELTRANO_BUILD_DIR "/veltrano"},
//                        {.rows = 25, .cols = 80, .env = {"VELTRANO_DRIVES=C=/tmp/x"}, .cwd = "/tmp/x"});
//   ASSERT_TRUE(pty.waitForText("VELTRANO")) << pty.screenText();
//   pty.type("\x1b[21~");               // F10 as xterm sends it; see keys:: below
//   EXPECT_EQ(pty.row(3).substr(0, 5), "Hello");
//   EXPECT_EQ(pty.cellAt(3, 0).attr(), 0x1E);   // yellow on blue
//   pty.type("q");
//   ASSERT_TRUE(pty.waitForExit());
//   EXPECT_EQ(pty.exitStatus(), 0);
//
// Every wait blocks in poll() on the terminal (and on the child through a
// pidfd) until its deadline; none sleeps. The child gets TERM=xterm-256color,
// LANG=C.UTF-8, no LC_* and no COLORTERM unless env says otherwise; env
// entries are NAME=value and replace what the test process has.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PtyOptions {
  int rows = 25;
  int cols = 80;
  std::vector<std::string> env;  // NAME=value, added to or replacing ours
  std::string cwd;               // empty: the test's own
};

// One cell as libvterm shows it. Colours are PC colour numbers 0-15 (the
// terminal's ANSI colour or 24-bit VGA colour mapped back), -1 for the
// terminal's default colour or one that is neither.
struct ScreenCell {
  std::string text;  // UTF-8, " " for an empty cell
  int fg = -1;
  int bg = -1;
  bool blink = false;
  // The PC attribute these colours make (default colours count as 07h).
  uint8_t attr() const;
};

class Pty {
 public:
  static Pty spawn(const std::vector<std::string>& argv, const PtyOptions& options = {});
  Pty(Pty&&) noexcept;
  Pty& operator=(Pty&&) noexcept;
  ~Pty();  // kills the program if it is still running

  // Sends bytes as typed keys.
  void type(std::string_view bytes);
  // Reads output for up to timeoutMs, until predicate holds. True when it
  // does.
  bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);
  bool waitForText(std::string_view text, int timeoutMs = 5000);
  // Waits until text is gone from the screen.
  bool waitForNoText(std::string_view text, int timeoutMs = 5000);
  bool waitForExit(int timeoutMs = 5000);
  // Reads what output arrives within ms (for "nothing more happens").
  void settle(int ms);

  bool exited() const;
  // The exit code, or 128 + the signal that ended the program; -1 while it
  // runs.
  int exitStatus() const;
  pid_t pid() const;
  void kill(int sig);
  void resize(int rows, int cols);

  int rows() const;
  int cols() const;
  // A row as UTF-8 text, every column (blanks included).
  std::string row(int r) const;
  // All rows joined by newlines, trailing blanks trimmed: for messages.
  std::string screenText() const;
  bool contains(std::string_view text) const;
  ScreenCell cellAt(int r, int c) const;
  int cursorRow() const;
  int cursorCol() const;
  // Terminal modes as the program left them.
  bool cursorVisible() const;
  bool altScreen() const;
  int mouseMode() const;  // 0 off, else libvterm's mode number
  // Every byte the program wrote.
  const std::string& output() const;
  // The pty's termios now: canonical mode and echo on means a sane
  // terminal for a shell.
  bool termiosSane() const;

 private:
  struct State;
  explicit Pty(std::unique_ptr<State> state);
  bool pump(int timeoutMs);
  std::unique_ptr<State> s;
};

// The terminal as the program must leave it for a shell: main screen,
// cursor shown, mouse reports off and termios sane (a test expectation).
void expectRestored(const Pty& pty);

// Byte sequences an xterm sends.
namespace keys {
inline constexpr const char* esc = "\x1b";
inline constexpr const char* enter = "\r";
inline constexpr const char* tab = "\t";
inline constexpr const char* shiftTab = "\x1b[Z";
inline constexpr const char* backspace = "\x7f";
inline constexpr const char* up = "\x1b[A";
inline constexpr const char* down = "\x1b[B";
inline constexpr const char* right = "\x1b[C";
inline constexpr const char* left = "\x1b[D";
inline constexpr const char* home = "\x1b[H";
inline constexpr const char* end = "\x1b[F";
inline constexpr const char* pgUp = "\x1b[5~";
inline constexpr const char* pgDn = "\x1b[6~";
inline constexpr const char* ins = "\x1b[2~";
inline constexpr const char* del = "\x1b[3~";
inline constexpr const char* ctrlLeft = "\x1b[1;5D";
inline constexpr const char* ctrlRight = "\x1b[1;5C";
inline constexpr const char* ctrlEnter = "\x1b[27;5;13~";
// F1-F10, Shift-F1-F10 and Ctrl-F1-F10; n from 1.
std::string f(int n);
std::string shiftF(int n);
std::string ctrlF(int n);
// Alt with a letter: ESC then the letter.
std::string alt(char letter);
// Ctrl with a letter: its control code.
std::string ctrl(char letter);
// SGR mouse reports, 0-based cell coordinates; button 0 left, 1 middle,
// 2 right.
std::string mousePress(int row, int col, int button = 0);
std::string mouseRelease(int row, int col, int button = 0);
std::string mouseMove(int row, int col);
std::string mouseDrag(int row, int col, int button = 0);
// Press and release at one place.
std::string click(int row, int col, int button = 0);
// One notch of the wheel, up (away from the user) or down.
std::string wheelUp(int row, int col);
std::string wheelDown(int row, int col);
}  // namespace keys
