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
  // A stand-in for tool that runs the shell line before (reports its first
  // file, say), waits until the test writes to the FIFO, runs after, and
  // then lets the real tool do the work.
  void standIn(const std::string& tool, const std::string& before, const std::string& after = "") const {
    writeScript("bin/" + tool, "#!/bin/sh\n" + before + "\nread go < '" + host("go") + "'\n" + after + "\nexec '" +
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
  standIn("zip", "printf '  adding: a.txt (stored 0%%)\\n'");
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
// it keeps: with the first member's bytes written, the first member and
// the one deleted after it are done.
TEST_F(ArchiverProgress, SlowAddsAndDeletesCountTheirMembers) {
  // Members of 10,000 bytes that no compressor shrinks.
  ASSERT_EQ(std::system(("cd '" + host("c") + "' && for f in a b c; do head -c 10000 /dev/urandom > $f.txt; done && "
                         "zip -q ../d/t.zip a.txt b.txt c.txt")
                            .c_str()),
            0);
  const struct {
    const char* tool;
    std::string before, after;
    const char* program;
    std::vector<std::string> args;
    const char* archive;
    int midway;
    const char* check;
    const char* members;
  } runs[] = {
      {"jlha", "printf 'a.txt\\t- Frozen(25%%) o\\n'", "", "lharc", {"u", "../d/t.lzh", "a.txt", "b.txt", "c.txt"},
       "../d/t.lzh", 1, "lhasa l", "a.txt b.txt c.txt"},
      // zip's temporary file goes into the folder after -b, its fourth word.
      {"zip", "head -c 10500 /dev/zero > \"$4/part\"", "rm \"$4/part\"", "pkzip", {"-d", "../d/t.zip", "B.TXT"},
       "../d/t.zip", 2, "unzip -Z1", "a.txt c.txt"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.tool);
    standIn(run.tool, run.before, run.after);
    Pty pty = adapter(run.program, run.args, "c");
    const std::string word = run.archive;
    ASSERT_TRUE(pty.waitForText(word + ": " + std::to_string(run.midway) + " of 3 members", 20000))
        << pty.screenText();
    release();
    ASSERT_TRUE(pty.waitForText(word + ": 3 of 3 members", 20000)) << pty.screenText();
    ASSERT_TRUE(pty.waitForExit(20000)) << pty.screenText();
    EXPECT_EQ(pty.exitStatus(), 0) << pty.screenText();
    const std::string listed = capture(std::string(run.check) + " '" + host("c/" + word) + "'");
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
