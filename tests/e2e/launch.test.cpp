// Running programs end to end: X, E, extcmd lines, Ctrl-D and the return
// prompt, with small recording programs that write their working directory
// and each argument to a log, so that what a program really received is
// what the test reads back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

std::string baseOf(const std::string& dosName) { return dosName.substr(0, dosName.find('.')); }

// Recording programs "rec" (the editor and an extcmd program) and "wp" on
// the PATH.
class Launch : public RecordingE2e {
 protected:
  void SetUp() override {
    RecordingE2e::SetUp();
    writeRecorder(bin / "rec", "rec");
    writeRecorder(bin / "wp", "wp");
  }

  Pty start(const std::string& comlist, std::vector<std::string> env = {}, const std::string& shown = "COMLIST  TXT") {
    write(drive / "COMLIST.TXT", "sortorder=byname\r\n" + comlist);
    env.push_back("PATH=" + bin.string() + ":/usr/bin:/bin");
    env.push_back("SHELL=/bin/sh");
    bool hasComspec = false;
    for (const std::string& entry : env) hasComspec |= entry.rfind("COMSPEC=", 0) == 0;
    if (!hasComspec) env.push_back("COMSPEC=");
    return startVeltrano(shown, {}, std::move(env));
  }

  // The DOS name VELTRANO shows for a host file of drive C:.
  std::string dosName(const std::string& host) {
    setenv("VELTRANO_DRIVES", ("C=" + drive.string()).c_str(), 1);
    dosInitDrives();
    std::string path;
    EXPECT_EQ(dosFromHostPath((drive / host).string(), path), dosOk) << host;
    return path.substr(path.find_last_of('\\') + 1);
  }

  // Moves the bar to the first entry starting with the typed name.
  static void goTo(Pty& pty, const std::string& name) {
    pty.type("G");
    ASSERT_TRUE(pty.waitForText("Enter name of the file to jump to")) << pty.screenText();
    pty.type(name + "\r");
    ASSERT_TRUE(pty.waitForNoText("Enter name of the file to jump to")) << pty.screenText();
  }

  bool waitForLog(Pty& pty, const std::string& text) {
    return pty.waitUntil([&] { return logText().find(text) != std::string::npos; });
  }

  // The program's screen is back whole: command bar, and both footers
  // (drawn last).
  static bool screenWhole(const Pty& pty) {
    const std::string footer = pty.row(24);
    const size_t first = footer.find("dir:");
    return pty.altScreen() && pty.row(0).find(" Quit") != std::string::npos && first != std::string::npos &&
           footer.find("dir:", first + 1) != std::string::npos;
  }

  // The return prompt on the user's screen, which was cleared for the
  // program (no start-up line left on it); a key brings the windows back.
  static void returnFromPrompt(Pty& pty, const std::string& answer = "x") {
    ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO")) << pty.screenText();
    EXPECT_FALSE(pty.altScreen());
    EXPECT_FALSE(pty.contains("Reading Directories")) << pty.screenText();
    pty.type(answer);
    ASSERT_TRUE(pty.waitUntil([&] { return screenWhole(pty) && pty.contains("COMLIST  TXT"); }))
        << pty.screenText();
  }
};

TEST_F(Launch, EditHandsTheEditorTheLongHostName) {
  write(drive / "My Long Report.txt", "text");
  const std::string alias = dosName("My Long Report.txt");
  Pty pty = start("editcmd=rec\r\n");
  goTo(pty, alias.substr(0, 6));
  pty.type("e");
  returnFromPrompt(pty);
  EXPECT_EQ(logText(), "rec cwd=" + drive.string() + "\n[" + (drive / "My Long Report.txt").string() + "]\n");
}

// The configured command keeps its case: a program named by a lower-case
// host path and a lower-case option reach the shell as written; only the
// file's DOS path is VELTRANO's.
TEST_F(Launch, EditcmdKeepsItsCase) {
  writeRecorder(bin / "lower" / "edit", "edit");
  write(drive / "notes.txt", "text");
  Pty pty = start("editcmd=" + (bin / "lower" / "edit").string() + " -r\r\n");
  goTo(pty, "NOTES");
  pty.type("e");
  returnFromPrompt(pty);
  EXPECT_EQ(logText(), "edit cwd=" + drive.string() + "\n[-r]\n[" + (drive / "notes.txt").string() + "]\n");
}

TEST_F(Launch, ExecuteAsksForTheCommandLine) {
  // A program by its extension: the line is built from the name field, so
  // the interpreter finds GAME.EXE as DOS would.
  writeRecorder(drive / "game.exe", "game");
  // A file the host may execute is a program too.
  writeRecorder(drive / "tool", "tool");
  Pty pty = start("");
  goTo(pty, "GAME");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for GAME.EXE:")) << pty.screenText();
  pty.type("/F two\r");
  returnFromPrompt(pty);
  EXPECT_EQ(logText(), "game cwd=" + drive.string() + "\n[/F]\n[two]\n");

  goTo(pty, "TOOL");
  pty.type(keys::ctrlEnter);
  ASSERT_TRUE(pty.waitForText("Enter command line for TOOL:")) << pty.screenText();
  pty.type("\r");
  returnFromPrompt(pty);
  EXPECT_NE(logText().find("tool cwd=" + drive.string() + "\n"), std::string::npos) << logText();

  // Esc in the question runs nothing.
  const std::string before = logText();
  goTo(pty, "GAME");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for GAME.EXE:")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Enter command line")) << pty.screenText();
  pty.settle(200);
  EXPECT_TRUE(pty.altScreen());
  EXPECT_EQ(logText(), before);
}

TEST_F(Launch, ExtensionCommands) {
  write(drive / "letter.doc", "x");
  write(drive / "notes.txt", "x");
  write(drive / "readme", "x");
  // The last matching line wins; a key in lower case never matches.
  Pty pty = start("extcmd=wp ^.DOC\r\nextcmd=rec /Q ^.DOC\r\nextcmd=wp ^.doc\r\n");
  goTo(pty, "LETTER");
  pty.type("x");
  returnFromPrompt(pty);
  const std::string expected = "rec cwd=" + drive.string() + "\n[/Q]\n[" + (drive / "letter.doc").string() + "]\n";
  EXPECT_EQ(logText(), expected);

  // No extension command, no program: nothing happens at all.
  for (const char* name : {"NOTES", "README"}) {
    goTo(pty, name);
    pty.type("x");
    pty.settle(300);
    EXPECT_TRUE(pty.altScreen()) << name;
    EXPECT_FALSE(pty.contains("Press any key")) << name;
  }
  EXPECT_EQ(logText(), expected);
}

TEST_F(Launch, ShellToDosComesBackToARepaintedScreen) {
  write(drive / "letter.doc", "x");
  fs::create_directories(drive / "sub");
  write(drive / "sub" / "inner.txt", "x");
  // The shell starts in the active window's directory.
  Pty pty = start("leftdir=C:\\SUB\r\n", {}, "INNER    TXT");
  pty.type(keys::ctrl('d'));
  ASSERT_TRUE(pty.waitUntil([&] { return !pty.altScreen() && pty.termiosSane(); })) << pty.screenText();
  pty.type("echo \"in-$(basename \"$PWD\")-$((40+2))\"\r");
  ASSERT_TRUE(pty.waitForText("in-sub-42")) << pty.screenText();
  pty.type("exit\r");
  ASSERT_TRUE(pty.waitUntil([&] { return screenWhole(pty) && pty.contains("INNER    TXT"); })) << pty.screenText();
  EXPECT_NE(pty.row(0).find(" UnTagAll "), std::string::npos) << pty.screenText();
  EXPECT_FALSE(pty.contains("in-sub-42"));
}

TEST_F(Launch, ReturnPromptTakesAClick) {
  write(drive / "letter.doc", "x");
  Pty pty = start("editcmd=rec\r\n");
  goTo(pty, "LETTER");
  pty.type("E");
  ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO")) << pty.screenText();
  EXPECT_NE(pty.mouseMode(), 0);
  pty.type(keys::click(5, 10));
  ASSERT_TRUE(pty.waitUntil([&] { return screenWhole(pty) && pty.contains("COMLIST  TXT"); })) << pty.screenText();
  ASSERT_TRUE(waitForLog(pty, "letter.doc"));
}

TEST_F(Launch, ExecFailureWhenTheInterpreterIsMissing) {
  writeRecorder(drive / "game.exe", "game");
  Pty pty = start("minimize=on\r\n", {"COMSPEC=" + (root / "nowhere" / "command").string()});
  goTo(pty, "GAME");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for GAME.EXE:")) << pty.screenText();
  pty.type("\r");
  ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO")) << pty.screenText();
  EXPECT_TRUE(pty.contains("DOS EXEC call failed.  Error is 2: Program file not found.")) << pty.screenText();
  returnFromPrompt(pty);
  EXPECT_EQ(logText(), "");
}

// The interpreter itself started: a command it cannot carry out is its
// own report, and the prompt follows.
TEST_F(Launch, AnUnknownCommandIsNoExecFailure) {
  write(drive / "letter.doc", "x");
  Pty pty = start("minimize=on\r\nextcmd=NOSUCHPROG ^.DOC\r\n");
  goTo(pty, "LETTER");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO")) << pty.screenText();
  EXPECT_TRUE(pty.contains("NOSUCHPROG")) << pty.screenText();
  EXPECT_FALSE(pty.contains("DOS EXEC call failed")) << pty.screenText();
  returnFromPrompt(pty);
}

TEST_F(Launch, ChildHasANormalTerminal) {
  writeScript(drive / "ask", "#!/bin/sh\nprintf 'name? '\nread line\necho \"got=$line\" >> '" + log.string() + "'\n");
  Pty pty = start("");
  goTo(pty, "ASK");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for ASK:")) << pty.screenText();
  pty.type("\r");
  ASSERT_TRUE(pty.waitForText("name?")) << pty.screenText();
  expectRestored(pty);
  pty.type("hello there\r");
  ASSERT_TRUE(waitForLog(pty, "got=hello there\n")) << pty.screenText();
  returnFromPrompt(pty);
  // The screen is whole again, the title picture in the empty window too.
  EXPECT_TRUE(pty.contains("VELTRANO  2.0")) << pty.screenText();
}

// Children find the archiver adapters, built beside the program, first on
// their PATH.
TEST_F(Launch, ChildrenGetTheAdaptersFirstOnPath) {
  writeScript(drive / "path", "#!/bin/sh\necho \"$PATH\" > '" + log.string() + "'\n");
  Pty pty = start("");
  goTo(pty, "PATH");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for PATH:")) << pty.screenText();
  pty.type("\r");
  returnFromPrompt(pty);
  const fs::path adapters = fs::path(VELTRANO_BUILD_DIR) / "adapters";
  const std::string inherited = bin.string() + ":/usr/bin:/bin";
  EXPECT_EQ(logText(), (fs::is_directory(adapters) ? adapters.string() + ":" : "") + inherited + "\n");
}

// Ctrl-C while a child runs is the child's: VELTRANO stays.
TEST_F(Launch, InterruptEndsTheChildOnly) {
  writeScript(drive / "sleeper", "#!/bin/sh\necho sleeping\nsleep 30\necho woke >> '" + log.string() + "'\n");
  Pty pty = start("");
  goTo(pty, "SLEEPER");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for SLEEPER:")) << pty.screenText();
  pty.type("\r");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("sleeping") && pty.termiosSane(); })) << pty.screenText();
  // A shell running a script holds Ctrl-C as its own between commands; the
  // sleep has started well before this.
  pty.settle(300);
  pty.type("\x03");
  returnFromPrompt(pty);
  EXPECT_FALSE(pty.exited());
  EXPECT_EQ(logText(), "");
}

// Host names that a shell would read as syntax reach the program as one
// argument each, and nothing else runs.
TEST_F(Launch, FileNamesCannotInjectShellSyntax) {
  const std::vector<std::string> names = {"a'b;c $(touch PWNED) `touch PWNED`.doc", "new\nline.doc",
                                           "x\";touch PWNED;\"y.doc"};
  for (const std::string& name : names) write(drive / name, "x");
  const std::string weirdProgram = "run $(touch PWNED);'q'";
  writeRecorder(drive / weirdProgram, "weird");
  writeRecorder(drive / "game.exe", "game");
  std::vector<std::string> aliases;
  for (const std::string& name : names) aliases.push_back(dosName(name));
  const std::string programAlias = dosName(weirdProgram);

  Pty pty = start("editcmd=rec\r\nextcmd=rec ^.DOC\r\n");
  for (size_t i = 0; i < names.size(); ++i) {
    goTo(pty, baseOf(aliases[i]));
    pty.type("e");
    returnFromPrompt(pty);
    goTo(pty, baseOf(aliases[i]));
    pty.type("x");
    returnFromPrompt(pty);
  }
  goTo(pty, baseOf(programAlias));
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for")) << pty.screenText();
  pty.type(aliases[0] + "\r");
  returnFromPrompt(pty);
  // A typed command line names the files by their DOS names.
  goTo(pty, "GAME");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("Enter command line for GAME.EXE:")) << pty.screenText();
  pty.type(aliases[0] + " " + aliases[1] + "  " + aliases[2] + "\r");
  returnFromPrompt(pty);

  std::string expected;
  for (const std::string& name : names) {
    const std::string arg = "[" + (drive / name).string() + "]\n";
    expected += "rec cwd=" + drive.string() + "\n" + arg + "rec cwd=" + drive.string() + "\n" + arg;
  }
  expected += "weird cwd=" + drive.string() + "\n[" + names[0] + "]\n";
  expected += "game cwd=" + drive.string() + "\n";
  for (const std::string& name : names) expected += "[" + name + "]\n";
  EXPECT_EQ(logText(), expected);
  EXPECT_FALSE(fs::exists(drive / "PWNED"));
  EXPECT_FALSE(fs::exists(root / "PWNED"));
}

}  // namespace
