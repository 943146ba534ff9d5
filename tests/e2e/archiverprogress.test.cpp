// An archiver that runs longer than half a second shows on the terminal
// that work is going on: the archive's name and how many of its members
// are done, on a screen cleared of everything before. The tools are held
// mid-run by stand-ins first on the PATH that report their first file and
// then wait on a FIFO until the test has seen the line; a quick run shows
// no such line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

// Where a program lies on the test's own PATH, before any stand-in.
std::string realProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return name;
}

class ArchiverProgress : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    useTwoDriveWindows();
    makeDir("bin");
    ASSERT_EQ(mkfifo((root / "go").c_str(), 0600), 0);
  }
  std::string host(const std::string& relative) const { return (root / relative).string(); }
  std::vector<std::string> slowPath() const {
    return {"PATH=" + host("bin") + ":" + std::getenv("PATH")};
  }
  // A stand-in for tool that writes report for its first file, waits
  // until the test writes to the FIFO, and then lets the real tool do the
  // work, its own report going to the terminal's stand-in too.
  void standIn(const std::string& tool, const std::string& report) const {
    writeScript("bin/" + tool, "#!/bin/sh\nprintf '" + report + "'\nread go < '" + host("go") + "'\nexec '" +
                                   realProgram(tool) + "' \"$@\"\n");
  }
  // Lets a stand-in go on.
  void release() const { std::ofstream(root / "go") << "go\n"; }
  std::string capture(const std::string& line) const {
    const std::string out = host("capture.txt");
    std::system(("(" + line + ") <&- >'" + out + "' 2>/dev/null").c_str());
    std::string text = read("capture.txt");
    fs::remove(out);
    return text;
  }
  // An adapter of the build run in a pseudo-terminal of its own, in folder.
  Pty adapter(const std::string& program, std::vector<std::string> args, const std::string& folder,
              bool slow = true) const {
    args.insert(args.begin(), std::string(VELTRANO_BUILD_DIR "/adapters/") + program);
    std::vector<std::string> env = {"VELTRANO_DRIVES=C=" + host("c")};
    if (slow) env.push_back(slowPath().front());
    return Pty::spawn(args, {.rows = 25, .cols = 80, .env = env, .cwd = host(folder)});
  }
};

// Files tagged in a directory window go into a ZIP: while zip works, the
// screen shows the archive and the files done, and not the start-up line
// still standing on the terminal's own screen.
TEST_F(ArchiverProgress, AddingShowsTheArchiveAndTheMembersDoneOnAClearedScreen) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) write(std::string("c/") + name, name);
  standIn("zip", "  adding: a.txt (stored 0%%)\\n");
  Pty pty = startVeltrano(" A        TXT", {"E:\\COMLIST.TXT"}, slowPath());
  for (const char* shown : {" A        TXT", " B        TXT", " C        TXT"}) {
    const int row = rowOf(pty, shown);
    ASSERT_GT(row, 0) << pty.screenText();
    if (!barOn(pty, row)) pty.type(keys::click(row, 10));
    pty.settle(100);
    pty.type(keys::f(9));
    pty.settle(100);
  }
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 3 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Copy 3 files to")) << pty.screenText();
  pty.type("D:\\T.ZIP ");
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("D:\\T.ZIP: 1 of 3 members", 20000)) << pty.screenText();
  EXPECT_FALSE(pty.contains("Reading Directories")) << pty.screenText();
  release();
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:" && cells(pty, 24, 41, 5) == " dir:"; },
                            20000))
      << pty.screenText();
  quit(pty);
  EXPECT_EQ(capture("unzip -Z1 '" + host("d/t.zip") + "' | sort"), "a.txt\nb.txt\nc.txt\n");
}

// The adapters alone: LZH files counted from jlha's line for each file;
// a delete counted by how far the new archive has come past the members
// it keeps (nothing yet while the stand-in waits, the member deleted being
// the last).
TEST_F(ArchiverProgress, SlowAddsAndDeletesCountTheirMembers) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(std::string("c/") + name, name);
  ASSERT_EQ(std::system(("cd '" + host("c") + "' && zip -q ../d/t.zip a.txt b.txt c.txt").c_str()), 0);
  const struct {
    const char* tool;
    const char* report;
    const char* program;
    std::vector<std::string> args;
    const char* midway;
    const char* check;
    const char* members;
  } runs[] = {
      {"jlha", "a.txt\\t- Frozen(25%%) o\\n", "lharc", {"u", "../d/t.lzh", "a.txt", "b.txt", "c.txt"},
       "../d/t.lzh: 1 of 3 members", "lhasa l", "a.txt b.txt c.txt"},
      {"zip", "", "pkzip", {"-d", "../d/t.zip", "C.TXT"}, "../d/t.zip: 0 of 3 members", "unzip -Z1", "a.txt b.txt"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.tool);
    standIn(run.tool, run.report);
    Pty pty = adapter(run.program, run.args, "c");
    ASSERT_TRUE(pty.waitForText(run.midway, 20000)) << pty.screenText();
    release();
    const std::string done = std::string(run.midway).substr(0, std::string(run.midway).find(':')) + ": 3 of 3 members";
    ASSERT_TRUE(pty.waitForText(done, 20000)) << pty.screenText();
    ASSERT_TRUE(pty.waitForExit(20000)) << pty.screenText();
    EXPECT_EQ(pty.exitStatus(), 0) << pty.screenText();
    const std::string archive = host(std::string("d/") + (std::string(run.tool) == "jlha" ? "t.lzh" : "t.zip"));
    const std::string listed = capture(std::string(run.check) + " '" + archive + "'");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      EXPECT_EQ(listed.find(name) != std::string::npos, std::string(run.members).find(name) != std::string::npos)
          << name << "\n" << listed;
  }
}

TEST_F(ArchiverProgress, AQuickRunShowsNoProgressLine) {
  write("c/a.txt", "a");
  write("c/b.txt", "b");
  Pty add = adapter("pkzip", {"-u", "../d/q.zip", "a.txt", "b.txt"}, "c", false);
  ASSERT_TRUE(add.waitForExit(20000)) << add.screenText();
  EXPECT_EQ(add.exitStatus(), 0);
  Pty remove = adapter("pkzip", {"-d", "../d/q.zip", "A.TXT"}, "c", false);
  ASSERT_TRUE(remove.waitForExit(20000)) << remove.screenText();
  EXPECT_EQ(remove.exitStatus(), 0);
  for (const Pty* pty : {&add, &remove}) EXPECT_EQ(pty->screenText().find("members"), std::string::npos) << pty->screenText();
  EXPECT_EQ(capture("unzip -Z1 '" + host("d/q.zip") + "'"), "b.txt\n");
}

}  // namespace
