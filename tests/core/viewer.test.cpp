// The file viewer on a headless 25-row screen: paging a file much larger
// than its 8 KB window, line scrolling, sideways steps and tabs, the hex
// page, the search, the key bar under the mouse, the status line and the
// files it cannot show.
#include "viewer/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "support/testdir.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace {

constexpr KeyCode keyCtrlLeft = 0x7300;
constexpr int pageRows = 23;  // rows 1 to 23 of a 25-row screen
constexpr int statusRow = 24;

class Viewer : public ::testing::Test {
 protected:
  fs::path driveC;

  void SetUp() override {
    driveC = freshTestDirectory("viewer");
    setenv("VELTRANO_DRIVES", ("C=" + driveC.string()).c_str(), 1);
    dosInitDrives();
    resetProgramState();
    consoleOpenHeadless(25);
    resetScreenState();
    initScreen();
    mouseInit();
    fullScreenWindow();
    screen.textAttr = color(colorNormalFile);
  }

  void TearDown() override {
    consoleClose();
    unsetenv("VELTRANO_DRIVES");
    std::error_code ignored;
    fs::remove_all(driveC, ignored);
  }

  void write(const std::string& name, const std::string& content) {
    std::ofstream(driveC / name, std::ios::binary) << content;
  }

  // Runs the viewer on C:\name with the keys, then Esc.
  static void view(const char* path, std::vector<KeyCode> keys) {
    keys.push_back(keyEsc);
    consoleScriptKeys(keys);
    viewFile(path);
    EXPECT_EQ(consoleStarvedReads(), 0) << "the viewer read exactly the keys given";
  }

  static std::string row(int r) { return gridRowBytes(consoleGrid(), r); }
  static std::vector<std::string> textArea() {
    std::vector<std::string> rows;
    for (int r = 1; r <= pageRows; ++r) rows.push_back(row(r));
    return rows;
  }
  static std::string percentage() { return row(statusRow).substr(67); }
  static std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
  }
};

// Lines of differing lengths (no tabs), numbered from 1, so that the
// 8 KB windows start and end in the middle of lines.
std::vector<std::string> numberedLines(size_t bytes) {
  std::vector<std::string> lines;
  size_t total = 0;
  for (int n = 1; total < bytes; ++n) {
    char head[16];
    std::snprintf(head, sizeof head, "%05d ", n);
    std::string line = head + std::string(static_cast<size_t>(n * 37 % 71), static_cast<char>('a' + n % 26));
    total += line.size() + 2;
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const char* end) {
  std::string all;
  for (const std::string& line : lines) all += line + end;
  return all;
}

// The line number a text row shows, 0 for a blank row.
int lineOf(const std::string& shown) {
  return shown[0] == ' ' ? 0 : std::stoi(shown.substr(0, 5));
}

TEST_F(Viewer, PagesThroughALargeFileWithoutLosingOrRepeatingALine) {
  const std::vector<std::string> lines = numberedLines(100 * 1024);
  write("big.txt", joined(lines, "\r\n"));
  const int total = static_cast<int>(lines.size());

  // PgDn page by page: each page goes on from the line after the last one.
  int expectedFirst = 1;
  for (int pages = 0; expectedFirst <= total; ++pages) {
    SCOPED_TRACE(pages);
    view("C:\\BIG.TXT", std::vector<KeyCode>(static_cast<size_t>(pages), keyPgDn));
    const std::vector<std::string> rows = textArea();
    for (int r = 0; r < pageRows; ++r) {
      const int n = expectedFirst + r;
      ASSERT_EQ(rows[static_cast<size_t>(r)], padded(n <= total ? lines[static_cast<size_t>(n - 1)] : ""));
    }
    expectedFirst += pageRows;
    EXPECT_EQ(percentage() == "100% through ", expectedFirst > total);
  }

  // End shows the last 23 lines at 100 percent; PgUp from there goes back a
  // page at a time to the first line.
  for (int pages = 0;; ++pages) {
    SCOPED_TRACE(pages);
    std::vector<KeyCode> keys = {keyEnd};
    keys.insert(keys.end(), static_cast<size_t>(pages), keyPgUp);
    view("C:\\BIG.TXT", keys);
    const int first = std::max(total - pageRows * (pages + 1) + 1, 1);
    ASSERT_EQ(lineOf(row(1)), first);
    ASSERT_EQ(lineOf(row(pageRows)), first + pageRows - 1);
    if (pages == 0) {
      EXPECT_EQ(percentage(), "100% through ");
    }
    if (first == 1) break;
  }
}

TEST_F(Viewer, UpAndDownScrollByOneLineAcrossTheWindows) {
  const std::vector<std::string> lines = numberedLines(40 * 1024);
  write("lines.txt", joined(lines, "\n"));
  struct Case {
    std::vector<KeyCode> keys;
    int first;  // line shown on row 1
  };
  const std::vector<KeyCode> downs(250, keyDown);  // past the first 8 KB
  std::vector<KeyCode> downsThenUps = downs;
  downsThenUps.insert(downsThenUps.end(), 240, keyUp);
  const Case cases[] = {
      {{keyUp}, 1},
      {{keyDown, keyDown, keyDown}, 4},
      {{keyDown, keyUp}, 1},
      {downs, 251},
      {downsThenUps, 11},
      {{keyPgDn, keyPgDn, keyPgDn, keyUp}, 69},
      {{keyEnd, keyDown}, static_cast<int>(lines.size()) - pageRows + 1},
      {{keyEnd, keyUp, keyUp}, static_cast<int>(lines.size()) - pageRows - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    view("C:\\LINES.TXT", c.keys);
    for (int r = 0; r < pageRows; ++r)
      ASSERT_EQ(row(1 + r), padded(lines[static_cast<size_t>(c.first - 1 + r)]));
  }
}

TEST_F(Viewer, SidewaysStepsOfTenColumns) {
  std::string longLine;
  for (int i = 0; i < 200; ++i) longLine += static_cast<char>('0' + i % 10 + (i / 10) % 3 * 17);
  write("wide.txt", longLine + "\r\nshort\r\n");
  struct Case {
    std::vector<KeyCode> keys;
    int from;  // first column shown
  };
  const Case cases[] = {
      {{}, 0},
      {{keyLeft}, 0},
      {{keyRight, keyRight, keyRight}, 30},
      {{keyRight, keyRight, keyRight, keyLeft}, 20},
      {{keyRight, keyRight, keyRight, keyCtrlLeft}, 0},
      {std::vector<KeyCode>(20, keyRight), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    view("C:\\WIDE.TXT", c.keys);
    EXPECT_EQ(row(1), padded(longLine.substr(static_cast<size_t>(c.from), 80)));
    EXPECT_EQ(row(2), padded(c.from < 5 ? std::string("short").substr(static_cast<size_t>(c.from)) : ""));
  }
}

TEST_F(Viewer, TabsExpandToMultiplesOfEightFromTheLineStart) {
  write("tabs.txt", "a\tb\tc\n\tx\n1234567\t8\n12345678\t9\n");
  struct Case {
    int rights;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {0, {"a       b       c", "        x", "1234567 8", "12345678        9"}},
      {1, {"      c", "", "", "      9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    view("C:\\TABS.TXT", std::vector<KeyCode>(static_cast<size_t>(c.rights), keyRight));
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row(static_cast<int>(r) + 1), padded(c.rows[r]));
  }
}

TEST_F(Viewer, HexPageOfATwentyByteFile) {
  write("twenty.bin", "ABCDEFGHIJKLMNOP\x01\n\tZ");
  view("C:\\TWENTY.BIN", {'h'});
  EXPECT_EQ(row(1), "     0: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP      ");
  EXPECT_EQ(row(2), "    10: 01 0A 09 5A " + std::string(36, ' ') + "  \x01\n\tZ" + std::string(12 + 6, ' '));
  EXPECT_EQ(row(3), std::string(80, ' '));
  EXPECT_EQ(percentage(), "100% through ");

  // Sideways in hex hides the offset; H again is text.
  view("C:\\TWENTY.BIN", {'H', keyRight});
  EXPECT_EQ(row(1).substr(0, 10), " 42 43 44 ");
  view("C:\\TWENTY.BIN", {'H', 'h'});
  EXPECT_EQ(row(1), padded("ABCDEFGHIJKLMNOP\x01"));
}

TEST_F(Viewer, HexRowsStaySixteenBytesApartWhileScrolling) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i % 251);
  write("data.bin", bytes);
  const auto offsetOf = [](int r) { return std::stoi(row(r).substr(0, 6), nullptr, 16); };
  struct Case {
    std::vector<KeyCode> keys;
    int first;  // offset on row 1
  };
  // The last page starts 23 rows before the end, which is no multiple of
  // 16; going up from it reaches offset 0 without overlapping rows.
  const int end = 1000 - pageRows * 16;
  std::vector<KeyCode> upFromEnd = {'h', keyEnd};
  upFromEnd.insert(upFromEnd.end(), 40, keyUp);
  // Down until a short last row (992 to 999) shows, then Up and Down: the
  // row after the page is still the one 16 bytes on.
  std::vector<KeyCode> downsToTheEnd = {'h'};
  downsToTheEnd.insert(downsToTheEnd.end(), 40, keyDown);
  downsToTheEnd.insert(downsToTheEnd.end(), {keyUp, keyUp, keyDown, keyDown});
  const Case cases[] = {
      {{'h', keyDown, keyDown}, 32},
      {{'h', keyPgDn}, pageRows * 16},
      {{'h', keyPgDn, keyUp}, pageRows * 16 - 16},
      {{'h', keyEnd}, end},
      {{'h', keyEnd, keyUp}, end - 16},
      {upFromEnd, 0},
      {{'h', keyEnd, keyPgUp, keyPgUp}, 0},
      {downsToTheEnd, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    view("C:\\DATA.BIN", c.keys);
    for (int r = 1; r <= pageRows; ++r) {
      if (c.first + (r - 1) * 16 >= 1000) {
        EXPECT_EQ(row(r), std::string(80, ' '));
        continue;
      }
      ASSERT_EQ(offsetOf(r), c.first + (r - 1) * 16) << r;
      char first[4];
      std::snprintf(first, sizeof first, "%02X", static_cast<uint8_t>(bytes[static_cast<size_t>(c.first + (r - 1) * 16)]));
      EXPECT_EQ(row(r).substr(8, 2), first);
    }
  }
}

TEST_F(Viewer, FindIgnoresCaseAndAgainGoesOnToLaterLines) {
  std::vector<std::string> lines = numberedLines(30 * 1024);
  lines[99] = "00100 and then came The End";
  lines[399] = "00400 the end again, in another buffer";
  write("story.txt", joined(lines, "\r\n"));
  const int total = static_cast<int>(lines.size());

  view("C:\\STORY.TXT", {'f', 'e', 'n', 'd', keyEnter});
  EXPECT_EQ(lineOf(row(1)), 100);
  EXPECT_EQ(row(statusRow).substr(0, 67).find("Viewing C:\\STORY.TXT") != std::string::npos, true);

  view("C:\\STORY.TXT", {'F', 'e', 'n', 'd', keyEnter, 'a'});
  EXPECT_EQ(lineOf(row(1)), 400);

  // No later line has it: the last page.
  view("C:\\STORY.TXT", {'f', 'e', 'n', 'd', keyEnter, 'a', 'A'});
  EXPECT_EQ(lineOf(row(1)), total - pageRows + 1);
  EXPECT_EQ(percentage(), "100% through ");

  // Esc in the editor searches nothing; Again then uses what was typed.
  view("C:\\STORY.TXT", {'f', 'e', 'n', 'd', keyEsc});
  EXPECT_EQ(lineOf(row(1)), 1);
  view("C:\\STORY.TXT", {'f', 'e', 'n', 'd', keyEsc, 'a'});
  EXPECT_EQ(lineOf(row(1)), 100);
}

TEST_F(Viewer, TheSearchTextEndsAtTheCursor) {
  write("words.txt", "one\nendless\nthe end\nend of it\n");
  // "the end" typed, the cursor moved back over "end": searches "THE ".
  view("C:\\WORDS.TXT", {'f', 't', 'h', 'e', ' ', 'e', 'n', 'd', keyLeft, keyLeft, keyLeft, keyEnter});
  EXPECT_EQ(row(1), padded("the end"));
  // A trailing blank counts: "end " is neither in "endless" nor at the end
  // of "the end".
  view("C:\\WORDS.TXT", {'f', 'e', 'n', 'd', ' ', keyEnter});
  EXPECT_EQ(row(1), padded("end of it"));
}

TEST_F(Viewer, AMatchAcrossTwoReadsIsFound) {
  // Lines without a line feed for 20 KB, the word straddling the first
  // 8 KB read and the next.
  std::string content = "first\n" + std::string(8180, 'x') + "needle" + std::string(12000, 'y') + "\nlast\n";
  write("across.txt", content);
  view("C:\\ACROSS.TXT", {'f', 'N', 'E', 'E', 'D', 'L', 'E', keyEnter, keyRight, keyRight});
  // The line with the match is shown from its start.
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_NE(percentage(), "100% through ");
}

TEST_F(Viewer, APageOfLongLinesGoesOnFromTheLastByteShown) {
  // 30 lines of 1,000 bytes: a page needs 23 KB, more than the window.
  std::vector<std::string> lines;
  for (int n = 1; n <= 30; ++n) {
    char head[8];
    std::snprintf(head, sizeof head, "%05d ", n);
    lines.push_back(head + std::string(994, 'q'));
  }
  write("long.txt", joined(lines, "\n"));
  // The first page holds the first 8 KB: lines 1 to 8 and the start of 9.
  view("C:\\LONG.TXT", {});
  EXPECT_EQ(lineOf(row(8)), 8);
  EXPECT_EQ(lineOf(row(9)), 9);
  EXPECT_EQ(row(10), std::string(80, ' '));
  // PgDn goes on with the rest of line 9 and a full 8 KB after it.
  view("C:\\LONG.TXT", {keyPgDn});
  EXPECT_EQ(row(1), std::string(80, 'q'));
  EXPECT_EQ(lineOf(row(2)), 10);
  EXPECT_EQ(lineOf(row(9)), 17);
  // The page now starts in the middle of the file at the buffer's first
  // byte: Up still goes back, to the start of line 9.
  view("C:\\LONG.TXT", {keyPgDn, keyUp});
  EXPECT_EQ(lineOf(row(1)), 9);
  view("C:\\LONG.TXT", {keyPgDn, keyDown});
  EXPECT_EQ(lineOf(row(1)), 10);
  EXPECT_EQ(lineOf(row(8)), 17);
  // End: the last line on the last row with data, at 100 percent.
  view("C:\\LONG.TXT", {keyEnd});
  EXPECT_EQ(lineOf(row(6)), 30);
  EXPECT_EQ(row(7), std::string(80, ' '));
  EXPECT_EQ(percentage(), "100% through ");
}

TEST_F(Viewer, ThePercentageOfAFilePast42Megabytes) {
  // 50 MB: the shown bytes times 100 pass 32 bits.
  write("huge.dat", "");
  fs::resize_file(driveC / "huge.dat", 50'000'000);
  view("C:\\HUGE.DAT", {keyEnd});
  EXPECT_EQ(percentage(), "100% through ");
  view("C:\\HUGE.DAT", {'h', keyEnd, keyUp});
  EXPECT_EQ(percentage(), " 99% through ");
  EXPECT_EQ(row(1).substr(0, 8), "2FAEF00:");  // 50,000,000 - 24 x 16
}

TEST_F(Viewer, AFileLargerThan2GigabytesShowsItsFirst2) {
  // Sparse, 3 GB, with one line feed 5,000 bytes before the 2 GB the
  // directory gives as its size: every step near the end stays in 32 bits.
  write("vast.dat", "");
  fs::resize_file(driveC / "vast.dat", 3ull << 30);
  {
    std::fstream file(driveC / "vast.dat", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(2147483647 - 5000);
    file << "\nafter";
  }
  view("C:\\VAST.DAT", {keyEnd, keyDown, keyPgDn, 'f', 'z', keyEnter, 'a', 'h', keyEnd, keyDown, keyPgDn});
  EXPECT_EQ(percentage(), "100% through ");
  EXPECT_EQ(row(pageRows).substr(0, 8), "7FFFFFEF");  // 2 GB - 1 - 16
  view("C:\\VAST.DAT", {keyEnd});
  EXPECT_EQ(row(2).substr(0, 5), "after");
}

TEST_F(Viewer, KeyBarStatusLineAndColours) {
  write("a.txt", "hello\n");
  view("C:\\A.TXT", {});
  EXPECT_EQ(row(0), " [Esc]  [Home]  [End]  [PgUp]  [PgDn]  [\x18]  [\x19]  [\x1B]  [\x1A]  Find  Again  Hex/Text");
  const std::string name = "Viewing C:\\A.TXT";
  // 40 - (L + 8) / 2 blanks with L = 8.
  EXPECT_EQ(row(statusRow), std::string(32, ' ') + name + std::string(67 - 32 - name.size(), ' ') + "100% through ");
  EXPECT_EQ(consoleGrid().at(0, 3).attr, color(colorMarkedFile));
  EXPECT_EQ(consoleGrid().at(statusRow, 70).attr, color(colorMarkedFile));
  EXPECT_EQ(consoleGrid().at(1, 0).attr, color(colorAppsText));
  EXPECT_EQ(consoleGrid().at(10, 40).attr, color(colorAppsText));
  EXPECT_EQ(screen.textAttr, color(colorNormalFile));
  EXPECT_EQ(mouse.mouseHoldMode, 0);
}

TEST_F(Viewer, ALongNameStartsAtTheFirstColumn) {
  // A full path holds 63 characters at most; a path through ".." is longer.
  fs::create_directories(driveC / "abcdefgh");
  write("longname.txt", "x\n");
  const std::string path = "C:\\ABCDEFGH\\..\\ABCDEFGH\\..\\ABCDEFGH\\..\\ABCDEFGH\\..\\ABCDEFGH\\..\\LONGNAME.TXT";
  ASSERT_GT(path.size(), 72u);
  view(path.c_str(), {});
  EXPECT_EQ(row(statusRow), ("Viewing " + path).substr(0, 67) + "100% through ");
}

TEST_F(Viewer, AFileItCannotOpenIsReported) {
  write("there.txt", "x");
  // The message waits for a key (its text is seen in the end-to-end test:
  // the message line puts the command's description back after the key).
  for (const char* path : {"C:\\MISSING.TXT", "C:\\", "C:\\NOWHERE\\THERE.TXT"}) {
    SCOPED_TRACE(path);
    consoleScriptKeys({'k'});
    viewFile(path);
    EXPECT_EQ(row(0).find("[Esc]"), std::string::npos) << "the viewer did not open";
    EXPECT_EQ(consoleStarvedReads(), 0);
    EXPECT_FALSE(consoleKeyAvailable());
  }
}

// What cannot be read is there all the same: DOS says "access denied"
// (here a FIFO, which no DOS call opens), not "file not found".
TEST_F(Viewer, AFileItMayNotReadIsAccessDenied) {
  ASSERT_EQ(mkfifo((driveC / "pipe.dat").c_str(), 0644), 0);
  static std::string shown;
  const DialogHooks kept = dialogHooks;
  dialogHooks.messageAnswered = [] { shown = gridRowBytes(consoleGrid(), 1); };
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\PIPE.DAT", "Access denied. Press any key to continue."},
      {"C:\\MISSING.TXT", "File not found. Press any key to continue."},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    shown.clear();
    consoleScriptKeys({'k'});
    viewFile(path);
    EXPECT_NE(shown.find(message), std::string::npos) << shown;
    EXPECT_EQ(consoleStarvedReads(), 0);
  }
  dialogHooks = kept;
}

TEST_F(Viewer, AnEmptyFileShowsNothingAtZeroPercent) {
  write("empty.txt", "");
  view("C:\\EMPTY.TXT", {keyDown, keyPgDn, keyEnd, keyUp, keyPgUp, keyHome, 'h', keyEnd, 'f', 'x', keyEnter, 'a'});
  for (int r = 1; r <= pageRows; ++r) EXPECT_EQ(row(r), std::string(80, ' '));
  EXPECT_EQ(percentage(), "  0% through ");
}

TEST_F(Viewer, TheMouseOnTheKeyBar) {
  const std::vector<std::string> lines = numberedLines(20 * 1024);
  write("m.txt", joined(lines, "\n"));
  const auto click = [](int column) {
    consoleScriptMouse({0, column, mouseLeft});
    consoleScriptMouse({0, column, 0});
  };
  // End, then Home, then PgDn, each by a click; a click between the
  // buttons and one below the bar do nothing; [Esc] leaves.
  click(18);
  click(10);
  click(33);
  click(14);
  consoleScriptMouse({5, 33, mouseLeft});
  consoleScriptMouse({5, 33, 0});
  click(3);
  viewFile("C:\\M.TXT");
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_EQ(lineOf(row(1)), 24);

  // Holding the button on [↓]: every poll while it is down scrolls a line.
  consoleScriptMouse({0, 44, mouseLeft});
  consoleScriptMouse({0, 45, mouseLeft});
  consoleScriptMouse({0, 46, mouseLeft});
  consoleScriptMouse({0, 46, 0});
  click(1);
  viewFile("C:\\M.TXT");
  EXPECT_EQ(lineOf(row(1)), 4);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// The wheel scrolls three lines a notch, anywhere on the screen; Up at the
// first line stays there as the key does.
TEST_F(Viewer, TheWheelScrollsThreeLinesANotch) {
  write("w.txt", joined(numberedLines(20 * 1024), "\n"));
  const auto notch = [](int row, int8_t wheel) { consoleScriptMouse({.row = row, .col = 40, .wheel = wheel}); };
  notch(10, 1);
  notch(0, 1);
  notch(24, 1);
  notch(5, -1);
  consoleScriptKeys({keyEsc});
  viewFile("C:\\W.TXT");
  EXPECT_EQ(lineOf(row(1)), 7);
  EXPECT_EQ(consoleStarvedReads(), 0);

  notch(10, -1);
  notch(10, 1);
  consoleScriptKeys({keyEsc});
  viewFile("C:\\W.TXT");
  EXPECT_EQ(lineOf(row(1)), 4);
}

}  // namespace
