// VELTRANO end to end: its first screen, the quit question, quitting into a
// directory, the start-up's ends with their exit codes, and the record
// store's start-up lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

// Drives C: and D: on fresh temporary directories; the program starts in
// C:\ with HOME there too.
class VeltranoTest : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    drive = root / "c";
    otherDrives = ";D=" + (root / "d").string();
    makeDir("c/qztemp");
    makeDir("d");
  }

  Pty run(std::vector<std::string> args = {}, std::vector<std::string> env = {}, int rows = 25) {
    return spawnVeltrano(std::move(args), std::move(env), rows);
  }

  // Starts the program and waits for its first screen.
  Pty start(std::vector<std::string> env = {}) {
    Pty pty = startVeltrano("UnTagAll", {}, std::move(env));
    EXPECT_TRUE(pty.waitForText("VELTRANO  2.0")) << pty.screenText();
    return pty;
  }
};

TEST_F(VeltranoTest, FirstScreen) {
  write("c/readme.txt", "hello");
  Pty pty = start();
  EXPECT_EQ(pty.row(0), " UnTagAll  Copy  Move  Delete  TagAll  Other  Apps  XEQ  Pick  List  Edit  Quit ");
  EXPECT_EQ(pty.cellAt(0, 1).attr(), 0x1F);  // the highlighted UnTagAll
  EXPECT_EQ(pty.cellAt(0, 11).attr(), 0x71);  // C of Copy: the hot key
  EXPECT_EQ(pty.cellAt(0, 12).attr(), 0x70);
  EXPECT_EQ(pty.row(1), std::string(28, ' ') + "Clear all tagged files." + std::string(29, ' '));
  // Header, title and footer rows of both windows.
  EXPECT_EQ(cells(pty, 2, 0, 5), "\u2590 *.*");
  EXPECT_EQ(cells(pty, 2, 33, 4), "none");
  EXPECT_EQ(cells(pty, 2, 40, 5), "\u2590 *.*");
  EXPECT_EQ(cells(pty, 3, 18, 3), "C:\\");
  EXPECT_EQ(cells(pty, 24, 1, 6), " dir: ");
  EXPECT_EQ(cells(pty, 24, 41, 6), " dir: ");
  // The left window lists C:\ with the bar on its first line.
  EXPECT_EQ(cells(pty, 4, 1, 9), " <DRIVES>");
  EXPECT_EQ(pty.cellAt(4, 1).attr(), 0x0E);
  EXPECT_TRUE(pty.contains("README   TXT"));
  // The right window holds no listing: the title picture.
  EXPECT_EQ(cells(pty, 5, 62, 9), "Go Ahead!");
  EXPECT_EQ(pty.cellAt(4, 41).attr(), 0x1F);
  EXPECT_EQ(cells(pty, 7, 60, 8), "Programs");
  EXPECT_EQ(pty.cellAt(7, 60).attr(), 0x4F);
  EXPECT_EQ(cells(pty, 10, 57, 8), "Archives");
  EXPECT_EQ(cells(pty, 13, 56, 3), "DOS");
  EXPECT_EQ(cells(pty, 8, 69, 1), "\u2580");
  EXPECT_EQ(cells(pty, 20, 51, 13), "VELTRANO  2.0");
  EXPECT_EQ(cells(pty, 21, 49, 21), "Files at your command");
  EXPECT_TRUE(pty.altScreen());
}

TEST_F(VeltranoTest, QuitQuestionAnsweredWithY) {
  Pty pty = start();
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  EXPECT_EQ(cells(pty, 8, 22, 36), "Do you really want to Quit VELTRANO?");
  EXPECT_EQ(cells(pty, 6, 12, 2), "\u2554\u2550");
  EXPECT_EQ(cells(pty, 13, 15, 12), "\u2502Esc\u2502  \u2502Yes\u2502");
  EXPECT_EQ(cells(pty, 12, 22, 5), "\u250c\u2500\u2500\u2500\u2510");
  EXPECT_EQ(pty.cellAt(13, 23).attr(), 0x4F);
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 0);
  expectRestored(pty);
}

TEST_F(VeltranoTest, EscAtTheQuitQuestionKeepsRunning) {
  Pty pty = start();
  const std::string row8 = pty.row(8);
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("E");  // no button of that letter
  pty.settle(100);
  EXPECT_TRUE(pty.contains("Do you really want to Quit VELTRANO?"));
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Do you really")) << pty.screenText();
  EXPECT_EQ(pty.row(8), row8);
  EXPECT_FALSE(pty.exited());
  // A click on the Yes frame answers Yes.
  pty.type("Q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?"));
  pty.type(keys::click(14, 24));
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 0);
}

TEST_F(VeltranoTest, CtrlQHandsTheActiveDirectoryToTheShell) {
  fs::create_directories(root / "d" / "Projects");
  write("c/comlist.txt", "rightdir=D:\\PROJECTS\n");
  const std::string lastDir = (root / "lastdir").string();
  Pty pty = run({}, {"VELTRANO_LASTDIR=" + lastDir});
  ASSERT_TRUE(pty.waitForText("D:\\PROJECTS")) << pty.screenText();
  pty.type(keys::right);
  pty.type(keys::ctrl('q'));
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
  EXPECT_EQ(read("lastdir"), fs::canonical(root / "d" / "Projects").string());
  expectRestored(pty);
}

TEST_F(VeltranoTest, QuitWithQLeavesNoDirectoryForTheShell) {
  Pty pty = start({"VELTRANO_LASTDIR=" + (root / "lastdir").string()});
  pty.type("Q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?"));
  pty.type("Y");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_FALSE(fs::exists(root / "lastdir"));
}

TEST_F(VeltranoTest, DeactivatedFeatureShowsTheMessage) {
  write("c/comlist.txt", "off=4096\n");
  Pty pty = start();
  pty.type(keys::f(6));
  ASSERT_TRUE(pty.waitForText("This feature has been deactivated.  Press any key to continue."))
      << pty.screenText();
  EXPECT_EQ(pty.row(1).substr(0, 9), std::string(9, ' '));
  pty.type("k");
  ASSERT_TRUE(pty.waitForText("Clear all tagged files."));
  EXPECT_FALSE(pty.exited());
}

TEST_F(VeltranoTest, CommandBarFromKeysAndMouse) {
  Pty pty = start();
  // Shift-Tab wraps to Quit; Enter gives its hot key.
  pty.type(keys::shiftTab);
  ASSERT_TRUE(pty.waitForText("End VELTRANO session and return to DOS")) << pty.screenText();
  EXPECT_EQ(pty.cellAt(0, 75).attr(), 0x1F);
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Do you really"));
  // Space steps like Tab.
  pty.type(" ");
  ASSERT_TRUE(pty.waitForText("Clear all tagged files.")) << pty.screenText();
  // The pointer over a label highlights it without a click.
  pty.type(keys::mouseMove(0, 58));
  ASSERT_TRUE(pty.waitForText("Display directory tree to select directory to be shown")) << pty.screenText();
  EXPECT_EQ(pty.cellAt(0, 57).attr(), 0x1F);
  // A left click on Quit asks the question.
  pty.type(keys::click(0, 77));
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
}

TEST_F(VeltranoTest, DiskErrorShowsTheMessageAndTheProgramGoesOn) {
  Pty pty = start();
  // A: is not mapped: a new path there is a drive that is not ready.
  pty.type(keys::f(5));
  ASSERT_TRUE(pty.waitForText("Enter new path for left")) << pty.screenText();
  pty.type("A:\\");
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("Disk error.  Press any key to continue.")) << pty.screenText();
  pty.type("k");
  ASSERT_TRUE(pty.waitForText("Clear all tagged files.")) << pty.screenText();
  EXPECT_FALSE(pty.exited());
  EXPECT_EQ(cells(pty, 3, 18, 3), "C:\\");
}

TEST_F(VeltranoTest, TallTerminalStartsTallAndCtrlTToggles) {
  Pty pty = run({}, {}, 50);
  ASSERT_TRUE(pty.waitForText("VELTRANO  2.0")) << pty.screenText();
  // The footers are drawn last: wait for them rather than read them at once.
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 49, 1, 5) == " dir:"; })) << pty.screenText();
  pty.type(keys::ctrl('t'));
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:"; })) << pty.screenText();
  EXPECT_EQ(pty.row(30), std::string(80, ' '));
  EXPECT_EQ(pty.row(0).substr(0, 10), " UnTagAll ");
  pty.type(keys::ctrl('t'));
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 49, 1, 5) == " dir:"; })) << pty.screenText();
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?"));
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
}

// The ends of the start-up, before the screen is taken: each message on
// the terminal's own screen, and its exit code.
TEST_F(VeltranoTest, StartUpEndsWithTheirExitCodes) {
  {
    Pty pty = run({"nope.txt"});
    ASSERT_TRUE(pty.waitForExit());
    EXPECT_EQ(pty.exitStatus(), 1);
    EXPECT_NE(pty.output().find("\nNOPE.TXT \u25c4\u2550\u2550 Command List file not found"), std::string::npos)
        << pty.output();
    EXPECT_FALSE(pty.altScreen());
  }
  write("c/off.txt", "off=536870911\n");
  {
    Pty pty = run({"off.txt"});
    ASSERT_TRUE(pty.waitForExit());
    EXPECT_EQ(pty.exitStatus(), 20);
    EXPECT_NE(pty.screenText().find("Configuration file shows all features deactivated\n"
                                    "and no current application menu. Nothing to do!"),
              std::string::npos)
        << pty.screenText();
  }
  write("c/temp.txt", "tempdir=C:\\NO\\SUB\n");
  {
    Pty pty = run({(root / "c" / "temp.txt").string()});
    ASSERT_TRUE(pty.waitForExit());
    EXPECT_EQ(pty.exitStatus(), 5);
    EXPECT_NE(pty.screenText().find("Making VELTRANO temporary subdirectory C:\\NO\\SUB\n\n"
                                    "Unable to make temporary directory C:\\NO\\SUB. Program halted."),
              std::string::npos)
        << pty.screenText();
  }
}

// The memory= choices with the emulated drivers present or absent: the
// store's start-up lines stay on the terminal's own screen, in order.
TEST_F(VeltranoTest, MemoryChoicesPrintTheirStartUpLines) {
  struct Case {
    const char* memory;
    std::vector<std::string> env;
    std::vector<std::string> lines;
  } cases[] = {
      {"EXTENDED", {}, {"Using EXTENDED memory for file information"}},
      {"EXPANDED", {}, {"Using EXPANDED memory for file information"}},
      {"DOS", {}, {"Using conventional memory for file information"}},
      {"DISK", {}, {"Reserving disk space for file information"}},
      {"EXTENDED",
       {"VELTRANO_XMS_KB=0", "VELTRANO_EMS_PAGES=0"},
       {"EXTENDED memory manager not present", "EXPANDED memory manager not present",
        "Using conventional memory for file information"}},
      {"EXPANDED",
       {"VELTRANO_EMS_PAGES=4"},
       {"Insufficient EXPANDED memory", "Using EXTENDED memory for file information"}},
  };
  for (const Case& c : cases) {
    write("c/comlist.txt", std::string("memory=") + c.memory + "\n");
    Pty pty = start(c.env);
    pty.type("q");
    ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?"));
    pty.type("y");
    ASSERT_TRUE(pty.waitForExit());
    EXPECT_EQ(pty.exitStatus(), 0);
    // Back on the terminal's own screen: the lines, then the last one.
    std::string expected;
    for (const std::string& line : c.lines) expected += "                " + line + "\n";
    expected += "                Reading Directories....Please Wait";
    EXPECT_NE(pty.screenText().find(expected), std::string::npos) << c.memory << "\n" << pty.screenText();
    if (std::string(c.memory) == "DISK") {
      EXPECT_FALSE(fs::exists(root / "c" / "mtmp1@0"));
      EXPECT_FALSE(fs::exists(root / "c" / "mtmp1@1"));
    }
  }
}

}  // namespace
