// VELTRANO among the other programs of a Linux terminal: its options on the
// command line, the mouse wheel, Ctrl-Z and fg in a real shell, a terminal
// too small for the screen, and the programs as installed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class Habits : public VeltranoE2e {
 protected:
  // Runs a shell command line with its output streams caught.
  Outcome run(const std::string& line) const {
    const fs::path out = root / "run.out", err = root / "run.err";
    const int status = std::system((line + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null").c_str());
    Outcome result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readHostFile(out);
    result.err = readHostFile(err);
    return result;
  }

  void writeLines(const std::string& name, int count) const {
    std::string text;
    for (int n = 1; n <= count; ++n) {
      char line[24];
      std::snprintf(line, sizeof line, "line %03d\r\n", n);
      text += line;
    }
    write(name, text);
  }

  // The first list row of the left window that holds the bar, or -1.
  static int barRow(const Pty& pty) {
    for (int row = 4; row <= 23; ++row)
      if (barOn(pty, row)) return row;
    return -1;
  }

  // The program's whole screen: command bar and both footers.
  static bool screenWhole(const Pty& pty) {
    return pty.altScreen() && pty.row(0).find(" Quit") != std::string::npos && cells(pty, 24, 1, 5) == " dir:" &&
           cells(pty, 24, 41, 5) == " dir:";
  }
};

const std::string buildDir = VELTRANO_BUILD_DIR;

}  // namespace

TEST_F(Habits, HelpVersionAndUnknownOptions) {
  for (const char* program : {"veltrano", "qzinst", "qzmenu"}) {
    const std::string path = buildDir + "/" + program;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(program);
    Outcome version = run(path + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(program) + " 2.0\n");

    Outcome help = run(path + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + program + " [", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("VELTRANO_DRIVES"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    Outcome refused = run(path + " --colour=never");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, std::string(program) + ": unknown option --colour=never (see " + program + " --help)\n");
  }
  // Other arguments keep their meaning: a command list file that is not
  // there, even when "--" had to come first to name it.
  Outcome missing = run("cd '" + root.string() + "' && " + buildDir + "/veltrano -- --NOFILE.TXT");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Command List file not found"), std::string::npos) << missing.out;
}

// Without a terminal the form programs end with the status their pages give.
TEST_F(Habits, TheFormProgramsWithoutATerminalEndAsTheirPagesSay) {
  for (const char* program : {"qzinst", "qzmenu"}) {
    SCOPED_TRACE(program);
    const std::string page = readHostFile(fs::path(VELTRANO_SOURCE_DIR) / "man" / (std::string(program) + ".1.in"));
    EXPECT_NE(page.find(".TP\n.B 1\nNo terminal to run in.\n"), std::string::npos);
    Outcome alone = run("cd '" + root.string() + "' && setsid -w " + buildDir + "/" + program);
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_FALSE(fs::exists(root / "COMLIST.TXT") || fs::exists(root / "APPSMENU.TXT"));
  }
}

// A notch moves the bar three lines in the window under the pointer, as
// three presses of Down or Up would.
TEST_F(Habits, WheelMovesTheBarThreeLinesANotch) {
  write("COMLIST.TXT", "sortorder=byname\r\n");
  for (int n = 0; n < 30; ++n) write("F" + std::to_string(10 + n) + ".TXT", "x");
  Pty pty = startVeltrano("F10      TXT");
  const int first = barRow(pty);
  ASSERT_GT(first, 0) << pty.screenText();
  pty.type(keys::wheelDown(12, 20));
  EXPECT_TRUE(pty.waitUntil([&] { return barRow(pty) == first + 3; })) << pty.screenText();
  pty.type(keys::wheelDown(12, 20) + keys::wheelDown(12, 20) + keys::wheelUp(12, 20));
  EXPECT_TRUE(pty.waitUntil([&] { return barRow(pty) == first + 6; })) << pty.screenText();
  pty.type(keys::down);
  EXPECT_TRUE(pty.waitUntil([&] { return barRow(pty) == first + 7; })) << pty.screenText();
  quit(pty);
}

TEST_F(Habits, WheelScrollsTheViewerThreeLinesANotch) {
  write("COMLIST.TXT", "sortorder=byname\r\n");
  writeLines("A.TXT", 200);
  Pty pty = startVeltrano("A        TXT");
  pty.type(keys::mouseMove(12, 40));
  pty.type(std::string(keys::down) + keys::down + "l");
  ASSERT_TRUE(pty.waitForText("Viewing C:\\A.TXT")) << pty.screenText();
  auto firstLine = [&] { return pty.row(1).substr(0, 8); };
  pty.type(keys::wheelDown(12, 40) + keys::wheelDown(12, 40));
  EXPECT_TRUE(pty.waitUntil([&] { return firstLine() == "line 007"; })) << pty.screenText();
  pty.type(keys::wheelUp(12, 40));
  EXPECT_TRUE(pty.waitUntil([&] { return firstLine() == "line 004"; })) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitUntil([&] { return screenWhole(pty); })) << pty.screenText();
  quit(pty);
}

// In a shell with job control: Ctrl-Z hands the terminal back as quitting
// does and the shell reports the job stopped; fg brings the same screen
// back.
TEST_F(Habits, CtrlZStopsTheJobAndFgRestoresTheScreen) {
  write("NOTE.TXT", "x");
  Pty shell = Pty::spawn({"/bin/bash", "--norc", "--noprofile", "-i"},
                         {.env = {"PS1=READY$ ", "HOME=" + drive.string(), "VELTRANO_DRIVES=C=" + drive.string()},
                          .cwd = drive.string()});
  ASSERT_TRUE(shell.waitForText("READY$")) << shell.screenText();
  shell.type(buildDir + "/veltrano\r");
  ASSERT_TRUE(shell.waitUntil([&] { return screenWhole(shell) && shell.contains("NOTE     TXT"); }))
      << shell.screenText();
  shell.type(keys::down);
  const std::string before = shell.screenText();

  shell.type(keys::ctrl('z'));
  ASSERT_TRUE(shell.waitForText("Stopped")) << shell.screenText();
  EXPECT_FALSE(shell.altScreen());
  EXPECT_TRUE(shell.cursorVisible());
  EXPECT_EQ(shell.mouseMode(), 0);
  EXPECT_TRUE(shell.waitForText("READY$")) << shell.screenText();

  shell.type("fg\r");
  ASSERT_TRUE(shell.waitUntil([&] { return shell.screenText() == before; })) << shell.screenText();
  EXPECT_NE(shell.mouseMode(), 0);
  // And it still answers keys.
  shell.type("q");
  ASSERT_TRUE(shell.waitForText("Do you really want to Quit VELTRANO?")) << shell.screenText();
  shell.type("y");
  ASSERT_TRUE(shell.waitUntil([&] { return !shell.altScreen() && shell.contains("READY$"); }))
      << shell.screenText();
  shell.type("exit\r");
  EXPECT_TRUE(shell.waitForExit());
}

TEST_F(Habits, TooSmallTerminalShowsTheSizesUntilItGrows) {
  write("NOTE.TXT", "x");
  Pty pty = startVeltrano("NOTE     TXT");
  const std::string whole = pty.screenText();
  pty.resize(20, 60);
  ASSERT_TRUE(pty.waitForText("Terminal too small: needs 80 x 25, has 60 x 20")) << pty.screenText();
  EXPECT_FALSE(pty.contains("NOTE"));
  pty.resize(25, 80);
  EXPECT_TRUE(pty.waitUntil([&] { return pty.screenText() == whole; })) << pty.screenText();
  quit(pty);
}

// cmake --install into a prefix of its own: the programs, the adapters in
// their private folder (found by the installed program), the manual pages
// (rendered without a warning, their keys those of the help screen), and
// the shell function that follows Ctrl-Q into a directory.
TEST_F(Habits, InstalledProgramsPagesAndShellFunction) {
  const fs::path prefix = root / "prefix";
  Outcome install = run("cmake --install '" + buildDir + "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  for (const char* program : {"veltrano", "qzinst", "qzmenu"}) {
    if (!fs::exists(buildDir + "/" + program)) continue;
    struct stat st {};
    ASSERT_EQ(stat((prefix / "bin" / program).c_str(), &st), 0) << program;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << program;
  }
  EXPECT_EQ(run("'" + (prefix / "bin/veltrano").string() + "' --version").out, "veltrano 2.0\n");

  for (const char* page : {"veltrano.1", "qzinst.1", "qzmenu.1"}) {
    SCOPED_TRACE(page);
    const fs::path path = prefix / "share/man/man1" / page;
    ASSERT_TRUE(fs::exists(path));
    for (const char* locale : {"C", "C.UTF-8"}) {
      Outcome shown = run(std::string("LC_ALL=") + locale + " MANWIDTH=80 man --warnings -l '" + path.string() + "'");
      EXPECT_EQ(shown.status, 0) << locale;
      EXPECT_EQ(shown.err, "") << locale;
    }
    Outcome shown = run("LC_ALL=C MANWIDTH=80 man -l '" + path.string() + "'");
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS"})
      EXPECT_NE(shown.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  }

  // The manual's keys are those the help screen shows, item by item.
  write("NOTE.TXT", "x");
  Pty pty = startVeltrano("NOTE     TXT");
  pty.type("h");
  // The prompt is the last of the help screen's frame.
  ASSERT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
  const std::string manual = run("LC_ALL=C MANWIDTH=200 man -l '" + (prefix / "share/man/man1/veltrano.1").string() + "'").out;
  int items = 0;
  for (int row = 3; row <= 22; ++row) {
    const std::string line = cells(pty, row, 1, 76);
    for (const std::string& half : {line.substr(0, 39), line.substr(39)}) {
      const size_t dash = half.find("- ");
      if (dash == std::string::npos) continue;
      std::string what = half.substr(dash + 2);
      what.erase(what.find_last_not_of(' ') + 1);
      // The key as the page spells it: sF1 is Shift-F1, Ctrl B is Ctrl-B.
      std::string key = half.substr(0, dash);
      key.erase(0, key.find_first_not_of(' '));
      key.erase(key.find_last_not_of(' ') + 1);
      if (key.rfind("sF", 0) == 0) key = "Shift-" + key.substr(1);
      for (size_t gap; (gap = key.find(' ')) != std::string::npos;)
        key.replace(gap, key.find_first_not_of(' ', gap) - gap, "-");
      // A tag of the page's key table takes 12 columns.
      EXPECT_NE(manual.find("\n       " + key + std::string(12 - key.size(), ' ') + what + "\n"), std::string::npos)
          << key << " - " << what;
      ++items;
    }
  }
  EXPECT_EQ(items, 38);
  pty.type("x");
  ASSERT_TRUE(pty.waitUntil([&] { return screenWhole(pty); })) << pty.screenText();

  // Children of the installed program find the adapters first on their
  // PATH, in the private folder and nowhere near bin/.
  const fs::path adapters = prefix / "libexec/veltrano";
  if (fs::is_directory(buildDir + "/adapters")) {
    int programs = 0;
    for (const fs::directory_entry& built : fs::directory_iterator(buildDir + "/adapters")) {
      const std::string name = built.path().filename();
      if (!built.is_regular_file() || access(built.path().c_str(), X_OK) != 0) continue;
      EXPECT_TRUE(fs::exists(adapters / name)) << name;
      EXPECT_FALSE(fs::exists(prefix / "bin" / name)) << name;
      ++programs;
    }
    EXPECT_EQ(programs, 6) << "the adapter and its five names";
  }
  quit(pty);

  const fs::path log = root / "path.log";
  writeScript("SHOWPATH", "#!/bin/sh\necho \"$PATH\" > '" + log.string() + "'\n");
  makeDir("SUB");
  Pty shell = Pty::spawn({"/bin/sh", "-c", ". '" + (prefix / "share/veltrano/vt.sh").string() +
                                                "' && vt && echo \"ENDED IN $(pwd)\" && sleep 5"},
                         {.env = {"HOME=" + drive.string(), "VELTRANO_DRIVES=C=" + drive.string(),
                                  "PATH=/usr/bin:/bin"},
                          .cwd = drive.string()});
  ASSERT_TRUE(shell.waitUntil([&] { return screenWhole(shell) && shell.contains("SHOWPATH"); }))
      << shell.screenText();
  // The PATH a child gets: the adapters' folder first when they are built.
  shell.type("G");
  ASSERT_TRUE(shell.waitForText("Enter name of the file to jump to")) << shell.screenText();
  shell.type("SHOWPATH\rx");
  ASSERT_TRUE(shell.waitForText("Enter command line for SHOWPATH:")) << shell.screenText();
  shell.type("\r");
  ASSERT_TRUE(shell.waitForText("Press any key to return to VELTRANO")) << shell.screenText();
  const std::string childPath = readHostFile(log);
  if (fs::is_directory(adapters))
    EXPECT_EQ(childPath, fs::canonical(adapters).string() + ":/usr/bin:/bin\n");
  else
    EXPECT_EQ(childPath, "/usr/bin:/bin\n");
  shell.type("x");
  ASSERT_TRUE(shell.waitUntil([&] { return screenWhole(shell); })) << shell.screenText();
  // Into SUB on the left, then Ctrl-Q: the shell ends up there.
  const int sub = rowOf(shell, " SUB");
  ASSERT_GT(sub, 0) << shell.screenText();
  for (int row = barRow(shell); row >= 0 && row != sub; row += row < sub ? 1 : -1)
    shell.type(row < sub ? keys::down : keys::up);
  ASSERT_TRUE(shell.waitUntil([&] { return barOn(shell, sub); })) << shell.screenText();
  shell.type(keys::f(3));
  ASSERT_TRUE(shell.waitUntil([&] { return shell.row(3).find("\\SUB") != std::string::npos; }))
      << shell.screenText();
  shell.type(keys::ctrl('q'));
  ASSERT_TRUE(shell.waitForText("Do you really want to Quit VELTRANO?")) << shell.screenText();
  shell.type("y");
  EXPECT_TRUE(shell.waitForText("ENDED IN " + (drive / "SUB").string())) << shell.screenText();
}
