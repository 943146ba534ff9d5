// Names no archive route can be subverted by, end to end: members and disk
// files named like shell syntax, options, list files, patterns, case twins,
// aliases of one stem, paths that climb out or start at the root, and a
// link, each taken through copy (current, tagged, all), move, delete, edit,
// list, the add route and conversion with the archivers VELTRANO ships.
// Every step must act on the chosen name alone, write nothing outside its
// destination and never start the programs on the PATH that the names
// spell. Failures (a missing folder, a read-only archive, a full disk, an
// encrypted member) must leave every file as it was, leave no stage folder
// and say why.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/archives.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

using Contents = std::map<std::string, std::string>;

// Members and disk files named as a hostile user would name them.
const std::vector<std::string> shellNames = {
    "$(cmd).txt", "`cmd`.txt", "a&b.txt", "#1.txt",   "a(1).txt",          "it's.txt",
    "-x",         "-TTcmd",    "@notes",  "[a].txt",  "a.txt",             "*",
    "Case.txt",   "CASE.TXT",  "long name one.txt",   "long name two.txt",
};

// The programs those names would start if a shell or an option read them.
const std::vector<std::string> spelledPrograms = {"cmd", "a", "b.txt", "x", "notes"};

class HostileNames : public VeltranoE2e {
 protected:
  std::string absolute;  // a folder at the root that no step may make
  std::string extraSettings;

  void SetUp() override {
    VeltranoE2e::SetUp();
    drive = root / "c";
    // D: two folders down, so that "../../" from it is still below root.
    otherDrives = ";D=" + (root / "w" / "d").string() + ";E=" + root.string();
    makeDir("c");
    makeDir("w/d");
    makeDir("qztemp");
    write("outside/target", "original");
    for (const std::string& name : spelledPrograms)
      writeScript("bin/" + name, "#!/bin/sh\necho \"$0 $*\" >> '" + (root / "called.log").string() + "'\n");
    absolute = "/tmp/veltrano-hostile-" + std::to_string(getpid());
  }
  void TearDown() override {
    fs::remove_all(absolute);
    VeltranoE2e::TearDown();
  }

  Pty start() {
    write("COMLIST.TXT", "sortorder=byname\r\nleftdir=C:\\\r\nrightdir=D:\\\r\ntempdir=E:\\QZTEMP\\\r\n" + extraSettings);
    return startVeltrano("", {"E:\\COMLIST.TXT"}, {"PATH=" + (root / "bin").string() + ":/usr/bin:/bin"});
  }

  std::string host(const std::string& relative) const { return (root / relative).string(); }

  // The members of archive B: paths that climb out, start at the root or
  // read as an option, a link to a folder outside and a file through it.
  std::vector<std::string> pathNames() const {
    return {"../../up.txt", absolute + "/abs.txt", "-d" + host("outside") + "/dash.txt", "link", "link/through.txt",
            "plain.txt"};
  }

  // A ZIP archive written member by member as Python's zipfile stores
  // names, unchanged; "link" is a symbolic link to the outside folder. The
  // members are dated 2001: an edit put back with the archiver's update is
  // taken only when newer than its member by the two-second DOS time.
  void craftZip(const std::string& archive, const std::vector<std::string>& names) {
    std::ofstream list(root / "names.txt", std::ios::binary);
    for (const std::string& name : names) list << name << "\n";
    list.close();
    writeScript("craft.py",
                "import sys, zipfile, stat\n"
                "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                "for i, name in enumerate(open(sys.argv[2], encoding='utf-8').read().split('\\n')[:-1]):\n"
                "    if name == 'link':\n"
                "        info = zipfile.ZipInfo(name)\n"
                "        info.create_system = 3\n"
                "        info.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                "        z.writestr(info, sys.argv[3])\n"
                "    else:\n"
                "        info = zipfile.ZipInfo(name, date_time=(2001, 1, 1, 0, 0, 0))\n"
                "        info.external_attr = 0o600 << 16\n"
                "        z.writestr(info, 'member %d' % i)\n"
                "z.close()\n");
    ASSERT_EQ(std::system(("python3 '" + host("craft.py") + "' '" + host(archive) + "' '" + host("names.txt") + "' '" +
                           host("outside") + "'")
                              .c_str()),
              0);
  }
  static std::string contentOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return "member " + std::to_string(i);
    return {};
  }
  // The DOS names a listing of the ZIP archive shows now, by real name:
  // putting an edited member back may change the order of the members,
  // and with it which long name takes which alias.
  std::map<std::string, std::string> listedNow(const std::string& archive) {
    writeScript("order.py",
                "import sys, zipfile\n"
                "out = open(sys.argv[2], 'w', encoding='utf-8')\n"
                "for info in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                "    out.write(info.filename + '\\n')\n");
    const fs::path out = root / "order.txt";
    std::system(("python3 '" + host("order.py") + "' '" + host(archive) + "' '" + out.string() + "'").c_str());
    std::vector<std::string> names;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return listed(names);
  }
  // Every member of a ZIP archive and its contents, as zipfile reads them.
  Contents zipContents(const std::string& archive) {
    writeScript("read.py",
                "import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "out = open(sys.argv[2], 'w', encoding='utf-8')\n"
                "for info in z.infolist():\n"
                "    out.write(info.filename + '\\t' + z.read(info).decode('utf-8', 'replace') + '\\n')\n");
    const fs::path out = root / "contents.txt";
    fs::remove(out);
    std::system(("python3 '" + host("read.py") + "' '" + host(archive) + "' '" + out.string() + "' 2>/dev/null").c_str());
    Contents contents;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) contents[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return contents;
  }
  // The entries of a folder below root with their contents (a link as
  // "-> target").
  Contents folder(const std::string& relative) const {
    Contents contents;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root / relative, ignored)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink()) contents[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) contents[name] = read(entry.path());
      else contents[name] = "<dir>";
    }
    return contents;
  }

  // Nothing outside the destinations: the outside folder as it was, no
  // file above drive D:, no folder at the root, no stage anywhere, and no
  // program that a name spells ever started.
  void expectNothingOutside(const std::string& step) {
    EXPECT_EQ(folder("outside"), (Contents{{"target", "original"}})) << step;
    EXPECT_EQ(folder("w"), (Contents{{"d", "<dir>"}})) << step;
    EXPECT_FALSE(fs::exists(root / "up.txt")) << step;
    EXPECT_FALSE(fs::exists(absolute)) << step;
    EXPECT_FALSE(fs::exists(root / "called.log")) << step << ": " << read("called.log");
    for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
      EXPECT_EQ(entry.path().filename().string().rfind(".veltrano-", 0), std::string::npos) << step << entry.path();
  }

  // Every member of the shell names out in one folder: the later twin
  // under the name the window shows for it, as the two cannot both keep
  // theirs where names are compared without regard to case.
  static Contents allOut() {
    Contents out;
    for (const std::string& name : shellNames) out[name == "CASE.TXT" ? "case~1.txt" : name] = contentOf(shellNames, name);
    return out;
  }

  // The window line of a DOS name: the name in 8 columns, the extension.
  static std::string shown(const std::string& dosName) {
    const size_t dot = dosName.find('.');
    std::string stem = dosName.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : dosName.substr(dot + 1);
    stem.resize(8, ' ');
    ext.resize(3, ' ');
    return " " + stem + " " + ext;
  }
  // The DOS names the listing of these members shows, by real name.
  static std::map<std::string, std::string> listed(const std::vector<std::string>& names) {
    const std::vector<std::string> dos = memberDosNames(names);
    std::map<std::string, std::string> byName;
    for (size_t i = 0; i < names.size(); ++i) byName[names[i]] = dos[i];
    return byName;
  }

  // A click on the row moves the bar there (a click on the bar's own row
  // would open the entry).
  static void barTo(Pty& pty, const std::string& line, int col = 1) {
    const int row = rowOf(pty, line, col);
    ASSERT_GT(row, 0) << line << "\n" << pty.screenText();
    if (barOn(pty, row, col < 40 ? 1 : 41)) return;
    pty.type(keys::click(row, col + 9));
    ASSERT_TRUE(pty.waitUntil([&] { return barOn(pty, row, col < 40 ? 1 : 41); })) << pty.screenText();
  }
  static void enter(Pty& pty, const std::string& line) {
    ASSERT_NO_FATAL_FAILURE(barTo(pty, line));
    pty.type("x");
    ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("<PARENT>"); })) << pty.screenText();
  }
  // Back out of an archive or folder by its parent line, until the
  // directory shows line again.
  static void leave(Pty& pty, const std::string& line) {
    ASSERT_NO_FATAL_FAILURE(barTo(pty, " <PARENT>"));
    pty.type("x");
    ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, line) > 0; })) << pty.screenText();
    pty.settle(200);
  }
  // Types key for a command that runs a program with the return prompt,
  // and answers the prompt once this run has shown it (the terminal's own
  // screen still shows the prompts of earlier runs).
  static void runAndReturn(Pty& pty, const char* key) {
    const size_t since = pty.output().size();
    pty.type(key);
    ASSERT_TRUE(pty.waitUntil([&] { return pty.output().find("Press any key to return", since) != std::string::npos; },
                              20000))
        << pty.screenText();
    pty.type("x");
  }
  static void tagRow(Pty& pty, const std::string& line) {
    ASSERT_NO_FATAL_FAILURE(barTo(pty, line));
    pty.type(keys::f(9));
    pty.settle(100);
  }
  // The command has run and the screen is back; a message on the way is
  // answered and given back ("" when none came).
  static std::string waitDone(Pty& pty) {
    std::string message;
    pty.settle(300);
    const auto footers = [&] { return cells(pty, 24, 1, 5) == " dir:" && cells(pty, 24, 41, 5) == " dir:"; };
    const bool done = pty.waitUntil(
        [&] {
          if (pty.row(1).find("Press any key") != std::string::npos && pty.row(1).find("to return to") == std::string::npos) {
            message = pty.row(1);
            pty.type("x");
            pty.settle(300);
          }
          // No step here may ask about a file; one that does is told no.
          if (pty.contains("already exists. Overwrite file?")) {
            message = "asked: " + pty.screenText();
            pty.type(keys::esc);
            pty.settle(300);
          }
          return footers() && pty.row(1).find("Press any key") == std::string::npos;
        },
        30000);
    EXPECT_TRUE(done) << pty.screenText();
    return message;
  }
};

TEST_F(HostileNames, EachMemberCopiedOrMovedAloneLandsOnItsOwnNameAndNothingElseMoves) {
  craftZip("c/shell.zip", shellNames);
  const std::vector<std::string> paths = pathNames();
  craftZip("c/paths.zip", paths);
  const Contents shellBefore = zipContents("c/shell.zip");
  const Contents pathsBefore = zipContents("c/paths.zip");
  Pty pty = start();
  struct Archive {
    const char* line;
    const std::vector<std::string>& names;
    const char* key;  // c copies, m moves (which copies out of an archive)
  };
  for (const Archive& archive : {Archive{" SHELL    ZIP", shellNames, "c"}, Archive{" PATHS    ZIP", paths, "m"}}) {
    ASSERT_NO_FATAL_FAILURE(enter(pty, archive.line));
    const auto dos = listed(archive.names);
    for (const std::string& name : archive.names) {
      if (name == "link") continue;  // its own row below
      SCOPED_TRACE(name);
      ASSERT_NO_FATAL_FAILURE(barTo(pty, shown(dos.at(name))));
      pty.type(archive.key);
      destination(pty, "to");
      if (std::string(archive.key) == "m") {
        ASSERT_TRUE(pty.waitForText("Copying only.")) << pty.screenText();
        pty.type("x");
      }
      EXPECT_EQ(waitDone(pty), "");
      const std::string leaf = name.substr(name.find_last_of('/') + 1);
      EXPECT_EQ(folder("w/d"), (Contents{{leaf, contentOf(archive.names, name)}}));
      expectNothingOutside(name);
      for (const auto& entry : fs::directory_iterator(root / "w/d")) fs::remove_all(entry.path());
    }
    ASSERT_NO_FATAL_FAILURE(leave(pty, archive.line));
  }
  // The link comes out as the link itself at most, never as a way out.
  ASSERT_NO_FATAL_FAILURE(enter(pty, " PATHS    ZIP"));
  ASSERT_NO_FATAL_FAILURE(barTo(pty, shown(listed(paths).at("link"))));
  pty.type("c");
  destination(pty, "to");
  waitDone(pty);
  expectNothingOutside("link");
  EXPECT_EQ(zipContents("c/shell.zip"), shellBefore);
  EXPECT_EQ(zipContents("c/paths.zip"), pathsBefore);
  quit(pty);
}

TEST_F(HostileNames, TaggedAndAllTaggedMembersComeOutWithoutReplacingEachOther) {
  craftZip("c/shell.zip", shellNames);
  const std::vector<std::string> paths = pathNames();
  craftZip("c/paths.zip", paths);
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " SHELL    ZIP"));
  const auto dos = listed(shellNames);
  const std::vector<std::string> picked = {"[a].txt", "*", "Case.txt", "-x", "long name two.txt"};
  for (const std::string& name : picked) ASSERT_NO_FATAL_FAILURE(tagRow(pty, shown(dos.at(name))));
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 5 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  destination(pty, "Copy 5 files to", "D:\\");
  EXPECT_EQ(waitDone(pty), "");
  Contents expected;
  for (const std::string& name : picked) expected[name] = contentOf(shellNames, name);
  EXPECT_EQ(folder("w/d"), expected);
  expectNothingOutside("tagged");
  makeDir("w/d/all");
  makeDir("w/d/paths");

  // Everything: the twins and the two long names each keep their own file.
  pty.type("t");
  pty.settle(200);
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 16 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  destination(pty, "Copy 16 files to", "D:\\ALL\\");
  EXPECT_EQ(waitDone(pty), "");
  EXPECT_EQ(folder("w/d/all"), allOut());
  expectNothingOutside("all");

  ASSERT_NO_FATAL_FAILURE(leave(pty, " SHELL    ZIP"));
  ASSERT_NO_FATAL_FAILURE(enter(pty, " PATHS    ZIP"));
  pty.type("t");
  pty.settle(200);
  // The bar on the parent line: the tagged members without a question.
  pty.type("c");
  destination(pty, "files to", "D:\\PATHS\\");
  waitDone(pty);
  const Contents out = folder("w/d/paths");
  for (const char* leaf : {"up.txt", "abs.txt", "dash.txt", "through.txt", "plain.txt"})
    EXPECT_EQ(out.count(leaf), 1u) << leaf;
  expectNothingOutside("all paths");
  quit(pty);
}

TEST_F(HostileNames, ListingAndEditingActOnTheChosenMemberOnly) {
  craftZip("c/shell.zip", shellNames);
  writeScript("list.sh", "#!/bin/sh\ncat \"$1\" > '" + host("listed.txt") + "'\n");
  writeScript("edit.sh", "#!/bin/sh\nprintf ' edited' >> \"$1\"\n");
  extraSettings = "listcmd=E:\\LIST.SH\r\neditcmd=E:\\EDIT.SH\r\n";
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " SHELL    ZIP"));
  Contents expected = zipContents("c/shell.zip");
  for (const std::string& name : shellNames) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(barTo(pty, shown(listedNow("c/shell.zip").at(name))));
    ASSERT_NO_FATAL_FAILURE(runAndReturn(pty, "l"));
    EXPECT_EQ(waitDone(pty), "");
    EXPECT_EQ(read("listed.txt"), contentOf(shellNames, name));
    fs::remove(root / "listed.txt");

    ASSERT_NO_FATAL_FAILURE(barTo(pty, shown(listedNow("c/shell.zip").at(name))));
    ASSERT_NO_FATAL_FAILURE(runAndReturn(pty, "e"));
    EXPECT_EQ(waitDone(pty), "");
    expected[name] += " edited";
    EXPECT_EQ(zipContents("c/shell.zip"), expected);
    EXPECT_TRUE(fs::is_empty(root / "qztemp"));
    expectNothingOutside(name);
    // The next row starts from what the archive holds now.
    expected = zipContents("c/shell.zip");
    for (const auto& entry : fs::directory_iterator(root / "qztemp")) fs::remove_all(entry.path());
  }
  quit(pty);
}

TEST_F(HostileNames, DeletingTakesTheChosenMemberOnly) {
  craftZip("c/shell.zip", shellNames);
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " SHELL    ZIP"));
  Contents expected;
  // From the last member backwards, so each row meets every name before it.
  for (auto name = shellNames.rbegin(); name != shellNames.rend(); ++name) {
    SCOPED_TRACE(*name);
    ASSERT_NO_FATAL_FAILURE(barTo(pty, shown(listedNow("c/shell.zip").at(*name))));
    expected = zipContents("c/shell.zip");
    pty.type("d");
    ASSERT_TRUE(pty.waitForText("Delete file")) << pty.screenText();
    pty.type("y");
    EXPECT_EQ(waitDone(pty), "");
    expected.erase(*name);
    EXPECT_EQ(zipContents("c/shell.zip"), expected);
    expectNothingOutside(*name);
  }
  quit(pty);
}

TEST_F(HostileNames, DiskFilesGoIntoAnArchiveAsThemselvesAndArchivesConvertWhole) {
  Contents files;
  for (size_t i = 0; i < shellNames.size(); ++i) files[shellNames[i]] = "file " + std::to_string(i);
  // A list file's name, and the file that list would name.
  files["notes"] = "secret.txt";
  files["secret.txt"] = "secret";
  for (const auto& [name, content] : files) write("c/src/" + name, content);
  craftZip("c/shell.zip", shellNames);
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " SRC"));
  // Each file of the window in turn, whatever alias it shows under: the
  // new archive holds that one file under its host name.
  Contents added;
  for (int row = 4; row <= 23; ++row) {
    const std::string line = cells(pty, row, 1, 13);
    if (line.find_first_not_of(' ') == std::string::npos || line.find("<PARENT>") != std::string::npos) continue;
    SCOPED_TRACE(line);
    ASSERT_NO_FATAL_FAILURE(barTo(pty, line));
    pty.type("c");
    destination(pty, "to", "D:\\ADD.ZIP");
    EXPECT_EQ(waitDone(pty), "");
    const Contents one = zipContents("w/d/add.zip");
    EXPECT_EQ(one.size(), 1u);
    for (const auto& [name, content] : one) {
      EXPECT_EQ(files.count(name), 1u) << name;
      EXPECT_EQ(content, files[name]) << name;
      EXPECT_EQ(added.count(name), 0u) << name;
      added[name] = content;
    }
    expectNothingOutside(line);
    fs::remove(root / "w/d/add.zip");
  }
  EXPECT_EQ(added, files);
  ASSERT_NO_FATAL_FAILURE(leave(pty, " SRC"));

  // Conversion: every member of the ZIP archive in the new LZH archive.
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " SHELL    ZIP"));
  pty.type(keys::ctrl('k'));
  ASSERT_TRUE(pty.waitForText("Select archive type to convert to:")) << pty.screenText();
  pty.type("l");
  destination(pty, "Convert SHELL.ZIP to");
  EXPECT_EQ(waitDone(pty), "");
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  expectNothingOutside("conversion");
  makeDir("check");
  ASSERT_EQ(std::system(("cd '" + host("check") + "' && lhasa xq '" + host("w/d/shell.lzh") + "' </dev/null").c_str()), 0);
  // Converted, every member keeps its own name, case twins included.
  Contents converted;
  for (const std::string& name : shellNames) converted[name] = contentOf(shellNames, name);
  EXPECT_EQ(folder("check"), converted);
  quit(pty);
}

TEST_F(HostileNames, AnEncryptedMemberComesBackWithAMessageWhileTheTerminalIsOpen) {
  write("src/secret.txt", "secret");
  write("src/open.txt", "open");
  ASSERT_EQ(std::system(("cd '" + host("src") + "' && zip -q -P pass '" + host("c/locked.zip") +
                         "' secret.txt && zip -q '" + host("c/locked.zip") + "' open.txt")
                            .c_str()),
            0);
  extraSettings = "listcmd=E:\\LIST.SH\r\n";
  writeScript("list.sh", "#!/bin/sh\ncat \"$1\" > '" + host("listed.txt") + "'\n");
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " LOCKED   ZIP"));
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " SECRET   TXT"));
  pty.type("c");
  destination(pty, "Copy SECRET.TXT to");
  ASSERT_TRUE(pty.waitForText("Press any key.", 10000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  EXPECT_FALSE(fs::exists(root / "w/d/secret.txt"));
  pty.type("l");
  ASSERT_TRUE(pty.waitForText("Press any key.", 10000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  EXPECT_FALSE(fs::exists(root / "listed.txt"));
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  expectNothingOutside("encrypted");
  quit(pty);
}

// Each failing step leaves the user's files and the archive byte for byte,
// leaves no stage folder and says so on the message line.
TEST_F(HostileNames, FailuresChangeNothingLeaveNoStageAndSaySo) {
  write("src/a.txt", "alpha");
  write("src/b.txt", "beta");
  ASSERT_EQ(std::system(("cd '" + host("src") + "' && zip -q '" + host("c/data.zip") + "' a.txt b.txt").c_str()), 0);
  std::string big;
  for (int i = 0; i < 60000; ++i) big += std::to_string(i * 7919 % 104729);
  write("c/big.txt", big);
  write("w/d/a.txt", "the user's a");
  writeScript("edit.sh", "#!/bin/sh\nprintf '%s' '" + big + "' >> \"$1\"\n");
  extraSettings = "editcmd=E:\\EDIT.SH\r\n";
  const std::string archive = read("c/data.zip");
  Pty pty = start();
  // While the file size is limited, any file past it stands for a full disk.
  auto limited = [&](const std::function<void()>& step) {
    const rlimit small{100000, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &small, nullptr), 0);
    step();
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  };
  auto expectUnchanged = [&](const std::string& step, const std::string& message) {
    EXPECT_NE(message, "") << step;
    EXPECT_TRUE(read("c/data.zip") == archive) << step;
    EXPECT_EQ(read("w/d/a.txt"), "the user's a") << step;
    EXPECT_TRUE(read("c/big.txt") == big) << step;
    expectNothingOutside(step);
  };

  // Adding a file past the limit.
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " BIG      TXT"));
  limited([&] {
    pty.type("c");
    destination(pty, "Copy BIG.TXT to", "C:\\DATA.ZIP");
    expectUnchanged("add", waitDone(pty));
  });

  ASSERT_NO_FATAL_FAILURE(enter(pty, " DATA     ZIP"));
  // A folder that does not exist.
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " A        TXT"));
  pty.type("c");
  destination(pty, "Copy A.TXT to", "D:\\NEWDIR\\A.TXT");
  expectUnchanged("missing folder", waitDone(pty));
  EXPECT_FALSE(fs::exists(root / "w/d/newdir"));
  EXPECT_EQ(read("c/a.txt"), "");

  // An edit that cannot go back: the copy stays and is named.
  const size_t since = pty.output().size();
  pty.type("e");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.output().find("Press any key to return", since) != std::string::npos; },
                            20000))
      << pty.screenText();
  limited([&] {
    pty.type("x");
    const std::string message = waitDone(pty);
    EXPECT_NE(message.find("QZTEMP\\A.TXT"), std::string::npos) << message;
    expectUnchanged("put back", message);
  });
  EXPECT_TRUE(read("qztemp/a.txt") == "alpha" + big);
  fs::remove(root / "qztemp/a.txt");

  // Deleting from an archive on a full disk, then from a read-only one.
  limited([&] {
    pty.type("d");
    ASSERT_TRUE(pty.waitForText("Delete file")) << pty.screenText();
    pty.type("y");
    // A small archive fits: the limit is smaller than the work copy only
    // when the archive is large, so this one may go through.
    waitDone(pty);
  });
  write("c/data.zip", archive);
  fs::permissions(root / "c/data.zip", fs::perms::owner_read | fs::perms::group_read);
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete file")) << pty.screenText();
  pty.type("y");
  const std::string readOnly = waitDone(pty);
  EXPECT_NE(readOnly.find("read-only"), std::string::npos) << readOnly;
  expectUnchanged("read-only", readOnly);
  fs::permissions(root / "c/data.zip", fs::perms::owner_read | fs::perms::owner_write);

  // Converting into a disk that fills up.
  ASSERT_NO_FATAL_FAILURE(leave(pty, " DATA     ZIP"));
  ASSERT_EQ(std::system(("cd '" + host("c") + "' && zip -q data.zip big.txt").c_str()), 0);
  const std::string withBig = read("c/data.zip");
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " DATA     ZIP"));
  limited([&] {
    pty.type(keys::ctrl('k'));
    ASSERT_TRUE(pty.waitForText("Select archive type to convert to:")) << pty.screenText();
    pty.type("l");
    destination(pty, "Convert DATA.ZIP to");
    const std::string message = waitDone(pty);
    EXPECT_NE(message, "");
    EXPECT_TRUE(read("c/data.zip") == withBig);
    EXPECT_FALSE(fs::exists(root / "w/d/data.lzh"));
    EXPECT_TRUE(fs::is_empty(root / "qztemp"));
    expectNothingOutside("convert");
  });
  quit(pty);
}

// A member and a file of the destination with different long names that
// share an alias: the member lands on its own name, nobody is asked about
// the other file, and both keep their contents.
TEST_F(HostileNames, AMemberSharingAnAliasWithADestinationFileLeavesThatFileAlone) {
  write("src/report_2024.txt", "new");
  ASSERT_EQ(std::system(("cd '" + host("src") + "' && zip -q '" + host("c/reports.zip") + "' report_2024.txt").c_str()),
            0);
  write("w/d/report_2023.txt", "old");
  makeDir("w/d/all");
  write("w/d/all/report_2023.txt", "old");
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(enter(pty, " REPORTS  ZIP"));
  ASSERT_NO_FATAL_FAILURE(barTo(pty, " REPORT~1 TXT"));
  pty.type("c");
  destination(pty, "Copy REPORT~1.TXT to");
  EXPECT_EQ(waitDone(pty), "");
  EXPECT_FALSE(pty.contains("already exists"));
  EXPECT_EQ(folder("w/d"), (Contents{{"report_2023.txt", "old"}, {"report_2024.txt", "new"}, {"all", "<dir>"}}));

  pty.type("t");
  pty.settle(200);
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 1 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  destination(pty, "Copy 1 files to", "D:\\ALL\\");
  EXPECT_EQ(waitDone(pty), "");
  EXPECT_EQ(folder("w/d/all"), (Contents{{"report_2023.txt", "old"}, {"report_2024.txt", "new"}}));
  quit(pty);
}

}  // namespace
