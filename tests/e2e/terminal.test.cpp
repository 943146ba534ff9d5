// The terminal layer end to end: a probe program in a pseudo-terminal,
// read back through libvterm.
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/pty.h"

namespace {

// String-literal concatenation with the VELTRANO_BUILD_DIR macro fixes the probe's path at compile
// time.
const std::string probe = VELTRANO_BUILD_DIR "/tests/vtermprobe";

// Puts the probe's path in front as argv[0], then waits for the title that drawSamples writes, so
// a test only types into a probe that has opened its terminal. It uses EXPECT rather than ASSERT
// because gtest's ASSERT needs a void function.
Pty startProbe(std::vector<std::string> args = {}, PtyOptions options = {}) {
  args.insert(args.begin(), probe);
  Pty pty = Pty::spawn(args, options);
  EXPECT_TRUE(pty.waitForText("VTERMPROBE")) << pty.screenText();
  return pty;
}

}  // namespace

TEST(Terminal, NoTerminalIsReported) {
  // A new session has no controlling terminal, and standard input is no
  // terminal either.
  int status = std::system(("setsid -w " + probe + " </dev/null >/dev/null 2>&1").c_str());
  // setsid -w waits for the probe and hands its status back; WIFEXITED rules out a death by signal
  // before the exit code is read.
  ASSERT_TRUE(WIFEXITED(status));
  // main returns 2 when consoleOpenTerminal fails.
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(Terminal, TypedSequencesArriveAsBiosKeyCodes) {
  Pty pty = startProbe();
  struct Case {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {keys::f(10), "KEY 4400"},       {keys::shiftF(10), "KEY 5D00"}, {keys::ctrlF(2), "KEY 5F00"},
      {keys::alt('p'), "KEY 1900"},    {keys::ctrl('x'), "KEY 0018"},  {"\x1b[27;5;13~", "KEY 000A"},
      {keys::up, "KEY 4800"},          {keys::del, "KEY 5300"},        {keys::shiftTab, "KEY 0F00"},
      {"\xc3\xa9", "KEY 0082"},        {keys::backspace, "KEY 0008"},  {keys::esc, "KEY 001B"},
      {keys::ctrlLeft, "KEY 7300"},    {keys::enter, "KEY 000D"},
  };
  // One probe serves every case, and the log starts at row 3, so these 14 keys fill rows 3 to 16
  // in order.
  for (const Case& c : cases) {
    pty.type(c.bytes);
    EXPECT_TRUE(pty.waitForText(c.shown, 3000)) << c.shown << "\n" << pty.screenText();
  }
  // Kitty's form of Ctrl-Enter, after the line that shows the other one
  // has scrolled out of the log.
  pty.type("\x1b[13;5u");
  // waitForText would already succeed on the line the xterm form left at row 3 + 5. So the
  // fifteenth log line, at row 3 + 14, must itself start with the code.
  EXPECT_TRUE(pty.waitUntil([&] { return pty.row(3 + 14).find("KEY 000A") == 0; })) << pty.screenText();
}

TEST(Terminal, TermNamesTheKeysThatDifferByTerminal) {
  struct Case {
    const char* term;
    const char* shown;  // for ESC [ 25 ~
  } cases[] = {{"linux", "KEY 5400"}, {"rxvt-unicode-256color", "KEY 5600"}, {"xterm-256color", "KEY 5600"}};
  for (const Case& c : cases) {
    // A fresh probe for each TERM value, passed through the environment, because each case needs
    // its own start.
    Pty pty = startProbe({}, {.env = {std::string("TERM=") + c.term}});
    pty.type("\x1b[25~");
    EXPECT_TRUE(pty.waitForText(c.shown)) << c.term << "\n" << pty.screenText();
  }
}

TEST(Terminal, KeysTypedAheadAreKept) {
  // Spawned directly rather than through startProbe, so F10 goes out without waiting for the title
  // and may arrive before the probe has read any input.
  Pty pty = Pty::spawn({probe});
  pty.type(keys::f(10));
  EXPECT_TRUE(pty.waitForText("KEY 4400")) << pty.screenText();
  pty.type("s");
  // F9 follows s at once, so it may arrive while the probe has handed the terminal away for its
  // 200 ms sleep; it must still be read after the resume.
  pty.type(keys::f(9));
  EXPECT_TRUE(pty.waitForText("KEY 4300")) << pty.screenText();
}

TEST(Terminal, CellsShowWithTheirGlyphsAndColours) {
  Pty pty = startProbe();
  // Six glyphs of three UTF-8 bytes each make up the 18 bytes.
  EXPECT_EQ(pty.row(1).substr(0, 18), "\u2554\u2550\u2557\u25ba\u2588\u263a");
  // Attributes as drawSamples wrote them: 0x1E for the glyphs, 0x4F for RED at column 10, 0x87
  // with blink for BLINK at column 20, and 0x70 for BOTTOM on row 24 of 25.
  EXPECT_EQ(pty.cellAt(1, 0).attr(), 0x1E);
  EXPECT_EQ(pty.cellAt(1, 10).attr(), 0x4F);
  EXPECT_TRUE(pty.cellAt(1, 20).blink);
  EXPECT_EQ(pty.cellAt(1, 20).attr(), 0x87);
  EXPECT_EQ(pty.row(24).substr(0, 6), "BOTTOM");
  EXPECT_EQ(pty.cellAt(24, 0).attr(), 0x70);
  // The probe draws on the alternate screen with the cursor hidden.
  EXPECT_TRUE(pty.altScreen());
  EXPECT_FALSE(pty.cursorVisible());
}

TEST(Terminal, TruecolorSendsTheVgaPalette) {
  Pty pty = startProbe({}, {.env = {"COLORTERM=truecolor"}});
  // 38;2;r;g;b is the SGR form of a direct foreground colour, yet the cell still reads back as a
  // palette index.
  EXPECT_NE(pty.output().find("38;2;255;255;85"), std::string::npos);
  // 0x1E splits into foreground 14 in the low nibble and background 1 in the high nibble.
  EXPECT_EQ(pty.cellAt(1, 0).fg, 14);
  EXPECT_EQ(pty.cellAt(1, 0).bg, 1);
}

TEST(Terminal, AsciiLocaleDrawsLookAlikes) {
  Pty pty = startProbe({}, {.env = {"LANG=C"}});
  // Under LANG=C each glyph is a single byte, so six bytes cover the six cells.
  EXPECT_EQ(pty.row(1).substr(0, 6), "+=+>#@");
}

TEST(Terminal, MouseReportsKeepTheButtons) {
  Pty pty = startProbe({"mouse"});
  // The mouse argument makes the probe call consoleMousePresent, which must switch a mouse mode
  // on.
  EXPECT_NE(pty.mouseMode(), 0);
  pty.type(keys::mousePress(4, 9));
  pty.type(keys::mousePress(4, 9, 2));
  pty.type(keys::mouseRelease(5, 10));
  // The buttons field follows the set held down: 1 after the first press, 3 once the second press
  // joins it, and 2 after the release.
  EXPECT_TRUE(pty.waitForText("MOUSE 4 9 1")) << pty.screenText();
  EXPECT_TRUE(pty.waitForText("MOUSE 4 9 3")) << pty.screenText();
  EXPECT_TRUE(pty.waitForText("MOUSE 5 10 2")) << pty.screenText();
}

TEST(Terminal, WithoutTheMouseNoReportsAreAsked) {
  Pty pty = startProbe();
  EXPECT_EQ(pty.mouseMode(), 0);
  // q calls consoleClose and returns 0.
  pty.type("q");
  ASSERT_TRUE(pty.waitForExit());
}

TEST(Terminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Pty pty = startProbe({"mouse"});
  // s suspends the console, writes CHILD RUNS straight to stdout, sleeps 200 ms and then resumes.
  pty.type("s");
  // Ctrl-C at the child's terminal interrupts the child, not us.
  ASSERT_TRUE(pty.waitUntil([&] { return pty.output().find("CHILD RUNS") != std::string::npos; }));
  // The interrupt lands during the 200 ms sleep; the probe must survive it and go on to log
  // RESUMED.
  pty.kill(SIGINT);
  ASSERT_TRUE(pty.waitForText("RESUMED")) << pty.screenText();
  EXPECT_FALSE(pty.exited());
  // Resume must bring back the alternate screen, the mouse mode and the samples; the box corner
  // takes three bytes in row 1.
  EXPECT_TRUE(pty.altScreen());
  EXPECT_NE(pty.mouseMode(), 0);
  EXPECT_EQ(pty.row(1).substr(0, 3), "\u2554");
  EXPECT_TRUE(pty.contains("BOTTOM"));
}

TEST(Terminal, LongJobThatPollsShowsItsProgress) {
  Pty pty = startProbe();
  // p logs STEP 1 to 8, and at STEP 5 it polls consoleKeyAvailable without reading the key.
  pty.type("p");
  ASSERT_TRUE(pty.waitForText("STEP 5")) << pty.screenText();
  // The k ends the poll and is then consumed by the job's own consoleReadKey, so it never reaches
  // the main loop's raise(SIGSEGV).
  pty.type("k");
  EXPECT_TRUE(pty.waitForText("DONE")) << pty.screenText();
}

TEST(Terminal, SmallTerminalShowsTheSizeNeededAndResizeRepaints) {
  Pty pty = Pty::spawn({probe}, {.rows = 20, .cols = 60});
  ASSERT_TRUE(pty.waitForText("Terminal too small: needs 80 x 25, has 60 x 20")) << pty.screenText();
  // The 46-character message, centred in 60 columns, starts at (60 - 46) / 2 = 7.
  EXPECT_EQ(pty.row(9).find("Terminal too small"), 7u) << pty.screenText();
  EXPECT_FALSE(pty.contains("VTERMPROBE"));
  // The program works on underneath.
  pty.type(keys::f(1));
  // settle gives F1 time to be read and logged while the warning covers the screen.
  pty.settle(100);
  // Back at 80 x 25 the warning goes away and the log underneath is repainted, KEY 3B00 included.
  pty.resize(25, 80);
  EXPECT_TRUE(pty.waitForText("BOTTOM")) << pty.screenText();
  EXPECT_TRUE(pty.contains("KEY 3B00")) << pty.screenText();
  EXPECT_FALSE(pty.contains("too small")) << pty.screenText();
  // t makes the probe ask for 50 rows; the terminal is then resized to match, and BOTTOM lands on
  // row 49.
  pty.type("t");
  pty.resize(50, 80);
  EXPECT_TRUE(pty.waitUntil([&] { return pty.row(49).find("BOTTOM") == 0; })) << pty.screenText();
}

TEST(Terminal, RestoredOnEveryWayOut) {
  struct Case {
    const char* name;
    const char* key;
    int signal;  // sent when there is no key
    int status;  // -1: any failure
  } cases[] = {
      {"quit", "q", 0, 0},
      {"exit code", "x", 0, 3},
      {"abort", "a", 0, 128 + SIGABRT},
      {"fault", "k", 0, -1},
      {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
      {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP},
      {"SIGINT", nullptr, SIGINT, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh probe with the mouse for each case, so every way out has an alternate screen and a
    // mouse mode to undo.
    Pty pty = startProbe({"mouse"});
    ASSERT_TRUE(pty.altScreen());
    if (c.key) {
      pty.type(c.key);
    } else {
      pty.kill(c.signal);
    }
    ASSERT_TRUE(pty.waitForExit());
    // -1 marks the SIGSEGV case, whose status only has to be nonzero. The other cases compare
    // exactly, and a signal death counts as 128 plus the signal number.
    if (c.status >= 0) {
      EXPECT_EQ(pty.exitStatus(), c.status);
    } else {
      EXPECT_NE(pty.exitStatus(), 0);
    }
    expectRestored(pty);
  }
}
