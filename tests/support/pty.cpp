/*
 * Runs a program under forkpty and keeps a libvterm screen in step with what it writes. spawn
 * builds the terminal, the environment and the child. pump is the one reader: it polls the master
 * and the child's pidfd, appends the bytes to the output log, feeds them to libvterm and reaps the
 * child once it ends. The wait methods call pump in a loop until a predicate on the screen holds
 * or a deadline passes, and the readers query libvterm's screen, mapping its colours back to PC
 * numbers. State sits behind a unique_ptr, so the user pointer libvterm holds stays valid when a
 * Pty is moved.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/cp437.h"

extern char** environ;

namespace {

// Indexed by PC colour number; a 24-bit colour that matches an entry exactly maps back to that
// index in pcColour.
constexpr uint8_t vgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ANSI colour order has red in bit 0 and blue in bit 2; the PC the other
// way round. The swap is its own inverse.
int swapRedBlue(int c) { return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

// Returns -1 for the default colour of the side asked, for an indexed colour of 16 or more, and
// for an RGB colour matching no palette entry. Indexed 0-15 are swapped into PC order: ANSI 1
// becomes 4, and 6 becomes 3.
int pcColour(const VTermColor& colour, bool isFg) {
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx < 16 ? swapRedBlue(colour.indexed.idx) : -1;
  for (int i = 0; i < 16; ++i) {
    if (colour.rgb.red == vgaPalette[i][0] && colour.rgb.green == vgaPalette[i][1] &&
        colour.rgb.blue == vgaPalette[i][2]) {
      return i;
    }
  }
  return -1;
}

// Monotonic milliseconds, so deadlines do not move if the wall clock is set.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Default foreground counts as 7 and default background as 0. The background keeps only its low
// three bits because bit 7 is blink. Example: fg 14, bg 1, no blink gives 0x1E; fg -1, bg -1 gives
// 0x07.
uint8_t ScreenCell::attr() const {
  int foreground = fg < 0 ? 7 : fg;
  int background = bg < 0 ? 0 : bg & 7;
  return static_cast<uint8_t>((blink ? 0x80 : 0) | (background << 4) | foreground);
}

// Everything a Pty owns. status stays -1 until the child is reaped, then holds its exit code or
// 128 + the signal.
struct Pty::State {
  pid_t pid = -1;
  int master = -1;
  int pidfd = -1;
  int status = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 25, cols = 80;
  bool cursorVisible = true;
  bool altScreen = false;
  int mouseMode = 0;
  std::string output;
  size_t fed = 0;  // bytes of output handed to libvterm

  // Hands libvterm the output up to the last whole UTF-8 character: it
  // shows a character split across two writes as two bad ones.
  void feed() {
    // Scans back at most three bytes, never into bytes already fed, for the last lead byte; if its
    // sequence is longer than what follows it, that tail waits. Example: a three-byte character
    // with two bytes arrived has its lead at back 2; length 3 > 2, so end drops by 2 and those
    // bytes go out on the next feed.
    size_t end = output.size();
    for (size_t back = 1; back <= 3 && back <= end - fed; ++back) {
      const auto byte = static_cast<unsigned char>(output[end - back]);
      if ((byte & 0xC0) != 0x80) {
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) end -= back;
        break;
      }
    }
    vterm_input_write(vt, output.data() + fed, end - fed);
    fed = end;
  }

  // A child still running is killed and waited for, so no zombie is left; only then are the master
  // and pidfd closed and libvterm freed.
  ~State() {
    if (pid > 0 && status < 0) {
      ::kill(pid, SIGKILL);
      int raw = 0;
      waitpid(pid, &raw, 0);
    }
    if (master >= 0) close(master);
    if (pidfd >= 0) close(pidfd);
    if (vt) vterm_free(vt);
  }

  // Does nothing once status is set, so a second call cannot wait on a reaped pid; with block
  // false, an unfinished child leaves status at -1.
  void reap(bool block) {
    if (status >= 0 || pid <= 0) return;
    int raw = 0;
    pid_t got = waitpid(pid, &raw, block ? 0 : WNOHANG);
    if (got == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

  // Records the modes the program sets, so cursorVisible, altScreen, mouseMode and expectRestored
  // can read them after it ends; returns 1 for every property.
  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<State*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = value->boolean;
    if (prop == VTERM_PROP_MOUSE) self->mouseMode = value->number;
    return 1;
  }

  // libvterm's answers to the program's queries go back to it.
  static void onOutput(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<State*>(user);
    if (self->master >= 0 && write(self->master, bytes, len) < 0) {
      // The program is gone; it did not need the answer.
    }
  }
};

Pty::Pty(std::unique_ptr<State> state) : s(std::move(state)) {}
Pty::Pty(Pty&&) noexcept = default;
Pty& Pty::operator=(Pty&&) noexcept = default;
Pty::~Pty() = default;

Pty Pty::spawn(const std::vector<std::string>& argv, const PtyOptions& options) {
  auto state = std::make_unique<State>();
  state->rows = options.rows;
  state->cols = options.cols;
  // The terminal is built before the fork with the same size as the pty, so libvterm's grid and
  // the child's window agree.
  state->vt = vterm_new(options.rows, options.cols);
  vterm_set_utf8(state->vt, 1);
  // state.get() is the user pointer for both callbacks; State lives on the heap, so it stays put
  // when the returned Pty is moved.
  vterm_output_set_callback(state->vt, State::onOutput, state.get());
  state->screen = vterm_obtain_screen(state->vt);
  // Static, so the table stays valid for as long as the screen may call it.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr, .moverect = nullptr, .movecursor = nullptr, .settermprop = State::onTermProp,
      .bell = nullptr, .resize = nullptr, .sb_pushline = nullptr, .sb_popline = nullptr};
  vterm_screen_set_callbacks(state->screen, &callbacks, state.get());
  vterm_screen_enable_altscreen(state->screen, 1);
  vterm_screen_reset(state->screen, 1);

  // The environment: ours, then the terminal's defaults, then the test's.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  auto put = [&env](const std::string& entry) {
    // The name keeps its '=', so "TERM=" cannot match an entry such as "TERMINFO=...". Each put
    // removes every entry of that name before appending, so later puts win.
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(entry);
  };
  put("TERM=xterm-256color");
  put("LANG=C.UTF-8");
  // Removed after the defaults and before options.env, so a test can still pass COLORTERM or an
  // LC_ variable.
  std::erase_if(env, [](const std::string& e) { return e.rfind("COLORTERM=", 0) == 0 || e.rfind("LC_", 0) == 0; });
  for (const std::string& entry : options.env) put(entry);

  std::vector<char*> args, envp;
  // The pointers point into argv and env, which live until after the fork; the child uses them in
  // its copy of this frame.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1;
  // forkpty opens the pair, sets its window size and makes the slave the child's controlling
  // terminal and standard streams.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // Exit 126 means the directory could not be entered, and 127 that execve failed; execve does
    // not search PATH, so argv[0] must be a path.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  state->pid = pid;
  state->master = master;
  // Non-blocking, so pump's read loop ends when the master is drained instead of waiting.
  if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK | O_CLOEXEC);
  // The pidfd turns readable when the child ends, letting pump wake on exit. It is -1 where the
  // call fails, and pump then relies on hang-up.
  if (pid > 0) state->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return Pty(std::move(state));
}

// Reads what the program writes for up to timeoutMs; returns after the
// first read (or the program's end), so callers re-check their condition.
bool Pty::pump(int timeoutMs) {
  // The pidfd is polled only while the child is unreaped; after that it would stay readable and
  // make every poll return at once.
  pollfd fds[2] = {{s->master, POLLIN, 0}, {s->pidfd, POLLIN, 0}};
  int count = s->pidfd >= 0 && s->status < 0 ? 2 : 1;
  int ready = poll(fds, static_cast<nfds_t>(count), timeoutMs);
  // A timeout or a poll error means nothing was read.
  if (ready <= 0) return false;
  bool any = false;
  char buffer[8192];
  // Drains the master until read gives nothing more: EAGAIN on the non-blocking master, or end or
  // error once the child is gone.
  for (;;) {
    ssize_t n = read(s->master, buffer, sizeof buffer);
    if (n <= 0) break;
    any = true;
    s->output.append(buffer, static_cast<size_t>(n));
  }
  // Each batch goes to libvterm, and flushing damage brings the screen up to date before any
  // reader looks.
  s->feed();
  vterm_screen_flush_damage(s->screen);
  // The pidfd fired, so the child has ended and the blocking wait returns at once.
  if (count == 2 && fds[1].revents) s->reap(true);
  // Without a pidfd a hung-up terminal means the program is ending.
  if (!any && (fds[0].revents & (POLLHUP | POLLERR))) {
    if (s->pidfd < 0) s->reap(true);
    return false;
  }
  // True only when bytes came in.
  return any;
}

void Pty::type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(s->master, bytes.data(), bytes.size());
    // The master is non-blocking: when the pty buffer is full, wait up to a second for room and
    // try again.
    if (n < 0 && errno == EAGAIN) {
      pollfd out{s->master, POLLOUT, 0};
      poll(&out, 1, 1000);
      continue;
    }
    // Any other failure, such as the child being gone, drops the rest of the bytes.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The predicate is tried before every pump, so one that is already true returns at once with
// nothing read.
bool Pty::waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
  int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    if (predicate()) return true;
    int64_t left = deadline - nowMs();
    if (left <= 0) return false;
    // A false pump while the child still runs (a timeout, or a wake with no output) just loops
    // back to the deadline check.
    if (!pump(static_cast<int>(left)) && s->status >= 0) {
      // The program ended: take in what it wrote last.
      while (pump(0)) {
      }
      return predicate();
    }
  }
}

bool Pty::waitForText(std::string_view text, int timeoutMs) {
  return waitUntil([&] { return contains(text); }, timeoutMs);
}

bool Pty::waitForNoText(std::string_view text, int timeoutMs) {
  return waitUntil([&] { return !contains(text); }, timeoutMs);
}

// After the exit, output still buffered in the pty is read, so the screen shows the program's last
// frame.
bool Pty::waitForExit(int timeoutMs) {
  bool done = waitUntil([&] { return s->status >= 0; }, timeoutMs);
  if (done) {
    while (pump(0)) {
    }
  }
  return done;
}

// Keeps pumping until the deadline whatever arrives, since pump returns after each batch.
void Pty::settle(int ms) {
  int64_t deadline = nowMs() + ms;
  for (int64_t left = ms; left > 0; left = deadline - nowMs()) pump(static_cast<int>(left));
}

bool Pty::exited() const { return s->status >= 0; }
int Pty::exitStatus() const { return s->status; }
pid_t Pty::pid() const { return s->pid; }
void Pty::kill(int sig) { ::kill(s->pid, sig); }

// Both libvterm and the kernel's window size change; TIOCSWINSZ makes the kernel send SIGWINCH to
// the child's foreground group.
void Pty::resize(int rows, int cols) {
  s->rows = rows;
  s->cols = cols;
  vterm_set_size(s->vt, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(s->master, TIOCSWINSZ, &size);
}

int Pty::rows() const { return s->rows; }
int Pty::cols() const { return s->cols; }

// Out-of-range positions, and cells libvterm cannot give, read as one blank with default colours
// (-1).
ScreenCell Pty::cellAt(int r, int c) const {
  ScreenCell cell;
  VTermScreenCell raw{};
  if (r < 0 || c < 0 || r >= s->rows || c >= s->cols || !vterm_screen_get_cell(s->screen, {r, c}, &raw)) {
    cell.text = " ";
    return cell;
  }
  // A cell holds a base character and any combining ones, ended by a zero; each is appended as
  // UTF-8.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i]; ++i) appendUtf8(cell.text, static_cast<char32_t>(raw.chars[i]));
  if (cell.text.empty()) cell.text = " ";
  cell.fg = pcColour(raw.fg, true);
  cell.bg = pcColour(raw.bg, false);
  cell.blink = raw.attrs.blink;
  return cell;
}

// Every cell's text is joined, so the result counts bytes, not columns: after a non-ASCII
// character, substr positions shift.
std::string Pty::row(int r) const {
  std::string text;
  for (int c = 0; c < s->cols; ++c) text += cellAt(r, c).text;
  return text;
}

std::string Pty::screenText() const {
  std::string text;
  for (int r = 0; r < s->rows; ++r) {
    std::string line = row(r);
    // A blank row has no non-space, so npos + 1 wraps to 0 and the whole row is erased, leaving
    // just the newline.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

// Searched row by row, so text that wraps across two rows is not found.
bool Pty::contains(std::string_view text) const {
  for (int r = 0; r < s->rows; ++r) {
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// Taken from libvterm's state: the position the program last moved the cursor to, whether it is
// shown or not.
int Pty::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(s->vt), &pos);
  return pos.row;
}

int Pty::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(s->vt), &pos);
  return pos.col;
}

bool Pty::cursorVisible() const { return s->cursorVisible; }
bool Pty::altScreen() const { return s->altScreen; }
int Pty::mouseMode() const { return s->mouseMode; }
const std::string& Pty::output() const { return s->output; }

// Read from the master, giving the settings the program left on the pty.
bool Pty::termiosSane() const {
  termios t{};
  if (tcgetattr(s->master, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_iflag & ICRNL) && (t.c_oflag & OPOST);
}

void expectRestored(const Pty& pty) {
  EXPECT_FALSE(pty.altScreen());
  EXPECT_TRUE(pty.cursorVisible());
  EXPECT_EQ(pty.mouseMode(), 0);
  EXPECT_TRUE(pty.termiosSane());
}

namespace keys {

// n from 1 to 10 picks the sequence; F1-F4 take a different form from F5-F10.
std::string f(int n) {
  static const char* const codes[] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
                                      "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return codes[n - 1];
}

namespace {
// F1-F4 become ESC [1;m followed by their final letter, and F5-F10 become ESC [number;m ~, where m
// is the modifier. For example, shiftF(1) gives "\x1b[1;2P" and ctrlF(5) gives "\x1b[15;5~".
std::string modifiedF(int n, int modifier) {
  static const char finals[] = "PQRS";
  static const int numbers[] = {15, 17, 18, 19, 20, 21};
  if (n <= 4) return "\x1b[1;" + std::to_string(modifier) + finals[n - 1];
  return "\x1b[" + std::to_string(numbers[n - 5]) + ";" + std::to_string(modifier) + "~";
}
// SGR reports give the column before the row, both 1-based: mousePress(3, 10) is "\x1b[<0;11;4M".
// The final 'M' is press or motion, 'm' is release.
std::string mouse(int code, int row, int col, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + final;
}
}  // namespace

std::string shiftF(int n) { return modifiedF(n, 2); }
std::string ctrlF(int n) { return modifiedF(n, 5); }
std::string alt(char letter) { return std::string("\x1b") + letter; }
// Folds the letter to lower case, then 'a' is 1: ctrl('C') and ctrl('c') both give byte 3.
std::string ctrl(char letter) { return std::string(1, static_cast<char>((letter | 0x20) - 'a' + 1)); }
std::string mousePress(int row, int col, int button) { return mouse(button, row, col, 'M'); }
std::string mouseRelease(int row, int col, int button) { return mouse(button, row, col, 'm'); }
std::string mouseMove(int row, int col) { return mouse(35, row, col, 'M'); }
// Adding 32 to the button marks the report as motion with that button held.
std::string mouseDrag(int row, int col, int button) { return mouse(32 + button, row, col, 'M'); }
std::string click(int row, int col, int button) { return mousePress(row, col, button) + mouseRelease(row, col, button); }
std::string wheelUp(int row, int col) { return mouse(64, row, col, 'M'); }
std::string wheelDown(int row, int col) { return mouse(65, row, col, 'M'); }

}  // namespace keys
