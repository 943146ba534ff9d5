// Running, editing and listing files on a real temporary drive C:, headless,
// with recording programs that log their working directory and arguments:
// the command lines that X, E and L build, the limits of the command
// buffer, the super directory's paths, and the executor's results.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "launch/runcommand.h"
#include "launch/runfile.h"
#include "programsonpath.h"
#include "swap/swapexec.h"
#include "ui/keys.h"
#include "windowfixture.h"
#include "windows/movement.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

class LaunchTest : public WindowTest {
 protected:
  fs::path bin, log;
  std::string savedPath;

  void SetUp() override {
    WindowTest::SetUp();
    resetTreeState();
    bin = driveC.string() + "-bin";
    log = driveC.string() + "-log";
    fs::create_directories(bin);
    recorder(bin / "rec", "rec");
    savedPath = useProgramsIn(bin);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(bin, ignored);
    fs::remove(log, ignored);
    WindowTest::TearDown();
  }

  void recorder(const fs::path& path, const std::string& name) {
    std::ofstream(path) << "#!/bin/sh\n{ echo \"" << name
                        << " cwd=$(pwd)\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> '"
                        << log.string() << "'\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string logText() const { return readHostFile(log); }
  // Shows C:\ (or path) in the left window with the bar on the named entry.
  void barOn(const std::string& name, const char* path = "C:\\") {
    show(path);
    const int index = indexOf(0, name);
    ASSERT_GE(index, 0) << name;
    gotoIndex(index, 1);
  }
  static void typeLine(const std::string& text) {
    std::vector<KeyCode> codes;
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    codes.push_back(keyEnter);
    consoleScriptKeys(codes);
  }
  // The key that answers the return prompt.
  static void answerPrompt() { consoleScriptKeys({'x'}); }
  static bool scriptUsedUp() { return consoleStarvedReads() == 0 && !consoleKeyAvailable(); }
};

TEST_F(LaunchTest, ProgramLineFromTheNameFieldAndTheTypedText) {
  recorder(driveC / "game.exe", "game");
  barOn("GAME.EXE");
  treeValid = 1;
  typeLine("/F  two");
  answerPrompt();
  executeFile();
  EXPECT_EQ(logText(), "game cwd=" + driveC.string() + "\n[/F]\n[two]\n");
  EXPECT_EQ(treeValid, 0);
  EXPECT_TRUE(scriptUsedUp());
  EXPECT_EQ(commandBuffer, "");
  EXPECT_EQ(currentIndex(), indexOf(0, "GAME.EXE"));
}

TEST_F(LaunchTest, TypedLineEndsAt127Characters) {
  recorder(driveC / "game.exe", "game");
  barOn("GAME.EXE");
  // "C:\GAME    " (11) and a blank leave 115 of the 119 characters typed.
  typeLine(std::string(119, 'a'));
  answerPrompt();
  executeFile();
  EXPECT_EQ(logText(), "game cwd=" + driveC.string() + "\n[" + std::string(115, 'a') + "]\n");
}

TEST_F(LaunchTest, EscInTheQuestionRunsNothing) {
  recorder(driveC / "game.exe", "game");
  barOn("GAME.EXE");
  const int row = activeRow();
  consoleScriptKeys({keyEsc});
  executeFile();
  EXPECT_EQ(logText(), "");
  EXPECT_EQ(activeRow(), row);
  EXPECT_EQ(cell(windows[0].topRow + row, windows[0].left).attr, color(colorSelectedFile)) << "the bar is drawn again";
  EXPECT_TRUE(scriptUsedUp());
}

TEST_F(LaunchTest, ExtensionCommandThatDoesNotFitIsRefused) {
  makeFile("LETTER.DOC", 1);
  barOn("LETTER.DOC");
  // Each " ^.DOC" becomes " C:\LETTER.DOC": 3 + 14 x 9 = 129 characters fit
  // the buffer, 143 do not.
  std::string fits = "rec", tooLong = "rec";
  for (int i = 0; i < 9; ++i) fits += " ^.DOC";
  tooLong = fits + " ^.DOC";
  settings.extcmd = {fits};
  answerPrompt();
  executeFile();
  std::string expected = "rec cwd=" + driveC.string() + "\n";
  for (int i = 0; i < 9; ++i) expected += "[" + (driveC / "LETTER.DOC").string() + "]\n";
  EXPECT_EQ(logText(), expected);

  settings.extcmd = {tooLong};
  executeFile();
  EXPECT_EQ(logText(), expected);
  EXPECT_EQ(consoleStarvedReads(), 0) << "no return prompt";
}

// Only COM, EXE and BAT are programs: a file whose extension is a piece of
// them (.OM, .XE) goes to its extension command.
TEST_F(LaunchTest, PartOfAProgramExtensionIsNoProgram) {
  for (const char* name : {"DATA.XE", "DATA.OM"}) {
    fs::remove(log);
    makeFile(name, 1);
    barOn(name);
    const std::string ext = std::string(name).substr(4);
    settings.extcmd = {"rec ^" + ext};
    answerPrompt();
    executeFile();
    EXPECT_EQ(logText(), "rec cwd=" + driveC.string() + "\n[" + (driveC / name).string() + "]\n") << name;
    EXPECT_TRUE(scriptUsedUp()) << name;
  }
}

TEST_F(LaunchTest, EditInASuperDirectoryUsesTheEntrysDirectory) {
  makeFile("SUB/NOTES.TXT", 1);
  makeFile("ROOT.TXT", 1);
  showDriveSuperDirectory(0, 'C');
  activeWindow = 0;
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  const int index = indexOf(0, "NOTES.TXT");
  ASSERT_GE(index, 0);
  gotoIndex(index, 1);
  settings.editcmd = "rec";
  answerPrompt();
  editOrListFile(true);
  EXPECT_EQ(logText(), "rec cwd=" + (driveC / "SUB").string() + "\n[" + (driveC / "SUB/NOTES.TXT").string() + "]\n");
}

TEST_F(LaunchTest, ListWithTheConfiguredViewer) {
  makeFile("SUB/NOTES.TXT", 1);
  settings.listcmd = "rec /p ";
  barOn("NOTES.TXT", "C:\\SUB");
  answerPrompt();
  listCommand(currentIndex());
  // The configured command keeps its case; only the path appended is DOS's.
  EXPECT_EQ(logText(), "rec cwd=" + (driveC / "SUB").string() + "\n[/p]\n[" + (driveC / "SUB/NOTES.TXT").string() + "]\n");

  // L does nothing on a directory.
  barOn("<PARENT>", "C:\\SUB");
  listCommand(currentIndex());
  EXPECT_EQ(logText().find("rec", 1), std::string::npos);
  EXPECT_TRUE(scriptUsedUp());
}

TEST_F(LaunchTest, NothingRunsForADriveOfTheDriveList) {
  settings.editcmd = "rec";
  settings.listcmd = "rec";
  buildDriveList(0);
  activeWindow = 0;
  const int index = indexOf(0, "[C]");
  ASSERT_GE(index, 0) << ::testing::PrintToString(names(0));
  gotoIndex(index, 1);
  editOrListFile(true);
  editOrListFile(false);
  EXPECT_EQ(logText(), "");
  EXPECT_EQ(consoleStarvedReads(), 0) << "no return prompt";
}

// E on the parent line or the drive-list line: no file, nothing runs.
TEST_F(LaunchTest, EditDoesNothingOnTheParentOrDrivesLine) {
  makeDir("SUB");
  settings.editcmd = "rec";
  for (const char* path : {"C:\\SUB", "C:\\"}) {
    barOn(std::strlen(path) == 3 ? "<DRIVES>" : "<PARENT>", path);
    editCommand(currentIndex());
  }
  EXPECT_EQ(logText(), "");
  EXPECT_EQ(consoleStarvedReads(), 0) << "no return prompt";
}

TEST_F(LaunchTest, ExecutorResults) {
  uint8_t code = 0xFF;
  EXPECT_EQ(swapExec("/bin/sh", "/C exit 7", code, "mtmp1@"), swapDone);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(swapExec((driveC / "missing").c_str(), "/C true", code, "mtmp1@"), swapExecFailed);
  EXPECT_EQ(code, 2);
  makeFile("plain", 1);
  EXPECT_EQ(swapExec((driveC / "plain").c_str(), "/C true", code, "mtmp1@"), swapExecFailed);
  EXPECT_EQ(code, 5);

  // The tail DOS passes holds 127 characters: "/C printf %s > OUT " and
  // 108 of the 200 letters.
  ASSERT_EQ(dosChDir("C:\\"), dosOk);
  const std::string tail = "/C printf %s > OUT " + std::string(200, 'b');
  EXPECT_EQ(swapExec("/bin/sh", tail.c_str(), code, "mtmp1@"), swapDone);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readHostFile(driveC / "OUT"), std::string(108, 'b'));
}

// The file services ignore SIGXFSZ for the program's own writes; a child
// gets it back, so a program run from here meets a file-size limit as it
// would from the shell.
TEST_F(LaunchTest, ChildrenStartWithTheFileSizeSignalAtItsDefault) {
  const sighandler_t before = signal(SIGXFSZ, SIG_IGN);
  uint8_t code = 0;
  EXPECT_EQ(swapExec("/bin/sh", "/C kill -XFSZ $$", code, "mtmp1@"), swapDone);
  EXPECT_EQ(code, 128 + SIGXFSZ);
  signal(SIGXFSZ, before);
}

TEST_F(LaunchTest, ExecFailureTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {1, "DOS EXEC call failed.  Error is 1: Bad function.\n"},
      {2, "DOS EXEC call failed.  Error is 2: Program file not found.\n"},
      {5, "DOS EXEC call failed.  Error is 5: Access to program file denied.\n"},
      {8, "DOS EXEC call failed.  Error is 8: Insufficient memory to run program.\n"},
      {10, "DOS EXEC call failed.  Error is 10: Bad environment.\n"},
      {11, "DOS EXEC call failed.  Error is 11: Bad format.\n"},
      {3,
       "DOS EXEC call failed.  Error is 3: Unexpected error code #3 (decimal).\n"
       "Consult DOS technical reference manual.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(execFailureText(c.code), c.text);
}

}  // namespace
