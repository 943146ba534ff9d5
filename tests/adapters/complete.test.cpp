// Archives kept complete through the adapters, with archives the real tools
// make: a conversion ZIP -> LZH -> ZIP and copies between archives through
// an empty folder keep folders, case twins and dot files with their
// contents and dates; dates
// outside the DOS range are clamped, not refused; read-only and the
// permission bits come back; one bad member never stops the others.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/adapterrun.h"
#include "adapters/archivers.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "support/archivers.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// Every regular file under dir, by its path inside dir, with its contents.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readHostFile(e.path());
  return files;
}

// The file members of an archive with their DOS date and time.
std::map<std::string, std::pair<uint16_t, uint16_t>> stampsOf(int type, const fs::path& archive) {
  std::vector<ArchiveMember> members;
  EXPECT_EQ(walkArchiveFile(type, archive.string(), members), WalkResult::complete) << archive;
  std::map<std::string, std::pair<uint16_t, uint16_t>> stamps;
  for (const ArchiveMember& m : members)
    if (!m.name.empty() && m.name.back() != '/') stamps[m.name] = {m.date, m.time};
  return stamps;
}

// A file as a member left it: contents, permission bits, time.
struct CameOut {
  std::string contents;
  mode_t mode;
  int64_t mtime;
  bool operator==(const CameOut&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CameOut& f) {
  return os << "{" << f.contents.size() << " bytes, mode " << std::oct << f.mode << std::dec << ", mtime " << f.mtime
            << "}";
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Every file of dir as a member left it.
std::map<std::string, CameOut> cameOutIn(const fs::path& dir) {
  std::map<std::string, CameOut> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    found[e.path().filename().string()] = {readHostFile(e.path()), st.st_mode & 07777, st.st_mtime};
  }
  return found;
}

// dir empty again, read-only files in it too.
void emptyFolder(const fs::path& dir) {
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// A tool the adapter runs, stood in for by a program first on PATH that
// notes it ran and fails: whether a step ran the tool or unpacked the
// members in-process.
struct ToolStub {
  fs::path folder, ran;
  ToolStub(const fs::path& root, const std::string& tool) : folder(root / "stubs"), ran(root / (tool + "-ran")) {
    fs::create_directories(folder);
    writeHostFile(folder / tool, "#!/bin/sh\n: > '" + ran.string() + "'\nexit 1\n");
    fs::permissions(folder / tool, static_cast<fs::perms>(0755));
  }
  // The adapter program run in dir, the stand-in first on PATH when stubbed.
  AdapterOutcome run(const fs::path& dir, const std::string& program, const Args& args, bool stubbed) const {
    const std::string path = getenv("PATH");
    if (stubbed) setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
    const AdapterOutcome outcome = runAdapter(dir.string(), program, args);
    setenv("PATH", path.c_str(), 1);
    return outcome;
  }
};

// Into the empty folder out with the tool stood in for: in-process, the
// files expected (as through the stage) and the tool never run; else the
// tool ran (and failed, nothing written), and with the real tool the same
// files as expected.
void expectAsThroughTheStage(const ToolStub& stub, const std::function<AdapterOutcome(bool stubbed)>& extract,
                             const fs::path& out, const std::map<std::string, CameOut>& expected, bool inProcess) {
  emptyFolder(out);
  fs::remove(stub.ran);
  const AdapterOutcome stubbed = extract(true);
  EXPECT_EQ(fs::exists(stub.ran), !inProcess);
  if (inProcess) {
    ASSERT_EQ(stubbed.status, 0) << stubbed.errors;
    EXPECT_EQ(cameOutIn(out), expected);
  } else {
    EXPECT_NE(stubbed.status, 0);
    EXPECT_TRUE(fs::is_empty(out));
    const AdapterOutcome real = extract(false);
    ASSERT_EQ(real.status, 0) << real.errors;
    EXPECT_EQ(cameOutIn(out), expected);
  }
}

class AdapterCompleteTest : public ::testing::Test {
 protected:
  fs::path root, src, temp, out;
  mode_t mask = 0;

  void SetUp() override {
    root = freshTestDirectory("adaptercomplete");
    src = root / "src";
    temp = root / "temp";
    out = root / "out";
    for (const fs::path& d : {src, temp, out}) fs::create_directories(d);
    mask = umask(022);
  }
  void TearDown() override {
    umask(mask);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

}  // namespace

// The conversion's lines, run in the empty temporary folder: out with the
// members' folders ("-d"), into the new archive with the whole tree ("-r").
TEST_F(AdapterCompleteTest, ConversionZipToLzhAndBackKeepsEveryMember) {
  const std::map<std::string, std::string> files = {
      {"sub/inner.txt", "inner of sub"}, {"other/inner.txt", "inner of other"}, {"Case.txt", "mixed case"},
      {"CASE.TXT", "capitals"},          {".dot", "a dot file"},               {"sub/deep/.hidden", "deep"},
      {"plain.txt", "plain"},
  };
  int minute = 0;
  for (const auto& [name, data] : files) {
    writeHostFile(src / name, data);
    setModified(src / name, 2019, 5, 6, 7, minute += 2);
  }
  ASSERT_TRUE(runInDirectory(src, "zip -q -r ../ED.ZIP ."));
  const auto original = stampsOf(archiveZip, root / "ED.ZIP");
  ASSERT_EQ(original.size(), files.size());

  const auto convert = [&](const char* unpacker, Args outLine, const char* packer, Args inLine) {
    ASSERT_TRUE(fs::is_empty(temp));
    const AdapterOutcome extracted = runAdapter(temp.string(), unpacker, outLine);
    ASSERT_EQ(extracted.status, 0) << extracted.errors;
    EXPECT_EQ(treeOf(temp), files);
    const AdapterOutcome moved = runAdapter(temp.string(), packer, inLine);
    ASSERT_EQ(moved.status, 0) << moved.errors;
    EXPECT_TRUE(fs::is_empty(temp)) << "the move takes every file and the folders it emptied";
  };
  convert("pkunzip", {"-x", "-d", (root / "ED.ZIP").string()}, "lharc", {"m", "-r", (root / "ED.LZH").string(), "*.*"});
  EXPECT_EQ(stampsOf(archiveLzh, root / "ED.LZH"), original);
  convert("lharc", {"x", "-c", "-d", (root / "ED.LZH").string()}, "pkzip",
          {"-m", "-r", (root / "BACK.ZIP").string(), "*.*"});
  EXPECT_EQ(stampsOf(archiveZip, root / "BACK.ZIP"), original);
  ASSERT_TRUE(runInDirectory(out, "unzip -qq ../BACK.ZIP"));
  EXPECT_EQ(treeOf(out), files);
}

// The members an archive holds as the real tools list them, folders left
// out: unzip -Z1 for ZIP; for LZH what follows the date in a line of
// lhasa l.
std::vector<std::string> toolListing(const fs::path& archive, bool zip) {
  const fs::path listed = archive.string() + ".list";
  const std::string line = zip ? "unzip -Z1 '" + archive.string() + "'" : "lhasa l '" + archive.string() + "'";
  EXPECT_EQ(std::system((line + " </dev/null >'" + listed.string() + "' 2>/dev/null").c_str()), 0) << line;
  std::vector<std::string> names;
  std::istringstream text(readHostFile(listed));
  fs::remove(listed);
  static const std::regex lhasaRow(R"(^.* (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +\d+ +(\d+:\d+|\d{4}) (.*)$)");
  for (std::string row; std::getline(text, row);) {
    std::smatch found;
    if (!zip && std::regex_match(row, found, lhasaRow)) row = found[3];
    else if (!zip) continue;
    if (!row.empty() && row.back() != '/') names.push_back(row);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Copying between archives, as VELTRANO runs it: the members chosen come
// out of one archive with their paths ("-d") into the empty temporary
// folder and go into the other as the whole tree there ("u -r"). Folders,
// case twins and dot files all arrive under their own paths with their
// contents and dates, a case twin never in place of the other, and a
// member the destination holds under the same path is replaced by the
// newer copy while the destination's other members stay.
TEST_F(AdapterCompleteTest, CopiesBetweenArchivesKeepEveryMember) {
  const std::map<std::string, std::string> files = {
      {"sub/inner.txt", "inner of sub"}, {"other/inner.txt", "inner of other"}, {"Case.txt", "mixed case"},
      {"CASE.TXT", "capitals"},          {".hidden", "a dot file"},
  };
  int minute = 0;
  for (const auto& [name, data] : files) {
    writeHostFile(src / name, data);
    setModified(src / name, 2019, 5, 6, 7, minute += 2);
  }
  ASSERT_TRUE(runInDirectory(src, "zip -q -r ../SRC.ZIP ."));
  ASSERT_TRUE(runInDirectory(src, jlhaLine(1, "../SRC.LZH sub/inner.txt other/inner.txt Case.txt CASE.TXT .hidden")));
  // What the destinations hold before: an older Case.txt and a member of
  // their own.
  const fs::path old = root / "old";
  writeHostFile(old / "Case.txt", "older mixed case");
  writeHostFile(old / "keep.txt", "the destination's own");
  setModified(old / "Case.txt", 2001, 1, 2, 3, 4);
  setModified(old / "keep.txt", 2001, 1, 2, 3, 4);

  const struct {
    const char* source;
    const char* unpacker;
    Args out;
    const char* destination;
    const char* packer;
    Args in;
  } routes[] = {
      {"SRC.ZIP", "pkunzip", {"-x", "-d"}, "DST.LZH", "lharc", {"u", "-r"}},
      {"SRC.LZH", "lharc", {"x", "-c", "-d"}, "DST.ZIP", "pkzip", {"-u", "-r"}},
  };
  // Every member, and some of them by the names a window shows for them.
  const std::vector<std::string> some = {"sub/inner.txt", "Case.txt", ".hidden"};
  for (const auto& route : routes) {
    for (const bool all : {true, false}) {
      SCOPED_TRACE(std::string(route.source) + (all ? " all" : " some"));
      const bool toZip = std::string(route.destination) == "DST.ZIP";
      const fs::path destination = root / route.destination;
      fs::remove(destination);
      ASSERT_TRUE(runInDirectory(old, toZip ? "zip -q ../DST.ZIP Case.txt keep.txt"
                                            : jlhaLine(1, "../DST.LZH Case.txt keep.txt")));
      Args outLine = route.out;
      outLine.insert(outLine.end(), {(root / route.source).string(), temp.string() + "/"});
      std::map<std::string, std::string> expected = {{"keep.txt", "the destination's own"},
                                                     {"Case.txt", "older mixed case"}};
      bool ok = false;
      const std::vector<std::string> members = listMembers(toZip ? ArchiveTool::lzh : ArchiveTool::zip,
                                                           (root / route.source).string(), ok);
      ASSERT_TRUE(ok);
      const std::vector<std::string> shown = memberDosNames(members);
      for (size_t i = 0; i < members.size(); ++i) {
        if (!files.count(members[i])) continue;
        const bool chosen = all || std::find(some.begin(), some.end(), members[i]) != some.end();
        if (!chosen) continue;
        if (!all) outLine.push_back(shown[i]);
        expected[members[i]] = files.at(members[i]);
      }
      ASSERT_TRUE(fs::is_empty(temp));
      const AdapterOutcome extracted = runAdapter(root.string(), route.unpacker, outLine);
      ASSERT_EQ(extracted.status, 0) << extracted.errors;
      Args in = route.in;
      in.insert(in.end(), {destination.string(), "*.*"});
      const AdapterOutcome added = runAdapter(temp.string(), route.packer, in);
      ASSERT_EQ(added.status, 0) << added.errors;
      for (const auto& e : fs::directory_iterator(temp)) fs::remove_all(e.path());

      std::vector<std::string> names;
      for (const auto& entry : expected) names.push_back(entry.first);
      EXPECT_EQ(toolListing(destination, toZip), names);
      fs::remove_all(out);
      fs::create_directories(out);
      ASSERT_TRUE(runInDirectory(out, toZip ? "unzip -qq ../DST.ZIP" : "lhasa xqw=. ../DST.LZH"));
      EXPECT_EQ(treeOf(out), expected);
      const auto sourceStamps = stampsOf(toZip ? archiveLzh : archiveZip, root / route.source);
      const auto copiedStamps = stampsOf(toZip ? archiveZip : archiveLzh, destination);
      for (const auto& [name, data] : expected) {
        if (name == "keep.txt") continue;
        EXPECT_EQ(copiedStamps.at(name), sourceStamps.at(name)) << name;
      }
    }
  }
}

// jlha refuses a file dated outside what DOS dates hold, with the whole
// batch; zip and arc store a wrong date. Each goes in at the range's edge,
// beside the others, and the files themselves keep their dates.
TEST_F(AdapterCompleteTest, DatesOutsideTheDosRangeAreClampedToItsEdges) {
  writeHostFile(src / "OLD.TXT", "old");
  writeHostFile(src / "NEW.TXT", "new");
  writeHostFile(src / "NOW.TXT", "now");
  setModified(src / "OLD.TXT", 1975, 1, 1, 12, 0);
  setModified(src / "NEW.TXT", 2150, 1, 1, 12, 0);
  setModified(src / "NOW.TXT", 2020, 2, 3, 4, 6);
  const auto oldTime = fs::last_write_time(src / "OLD.TXT");
  uint16_t firstTime = 0, firstDate = 0, lastTime = 0, lastDate = 0, nowTime = 0, nowDate = 0;
  std::tm tm{};
  tm.tm_isdst = -1;
  tm.tm_year = 80, tm.tm_mday = 1;
  dosPackTime(std::mktime(&tm), firstTime, firstDate);
  tm.tm_year = 207, tm.tm_mon = 11, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
  dosPackTime(std::mktime(&tm), lastTime, lastDate);
  tm = {};
  tm.tm_isdst = -1;
  tm.tm_year = 120, tm.tm_mon = 1, tm.tm_mday = 3, tm.tm_hour = 4, tm.tm_min = 6;
  dosPackTime(std::mktime(&tm), nowTime, nowDate);

  const struct {
    const char* program;
    Args option;
    const char* archive;
    int type;
  } kinds[] = {{"pkzip", {"-u"}, "T.ZIP", archiveZip}, {"lharc", {"u"}, "T.LZH", archiveLzh},
               {"pack", {"-u"}, "T.ARC", archiveArc}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.program);
    Args args = k.option;
    args.push_back((root / k.archive).string());
    args.insert(args.end(), {"OLD.TXT", "NEW.TXT", "NOW.TXT"});
    const AdapterOutcome outcome = runAdapter(src.string(), k.program, args);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const auto stamps = stampsOf(k.type, root / k.archive);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(stamps.at("OLD.TXT"), std::make_pair(firstDate, firstTime));
    EXPECT_EQ(stamps.at("NEW.TXT"), std::make_pair(lastDate, lastTime));
    EXPECT_EQ(stamps.at("NOW.TXT"), std::make_pair(nowDate, nowTime));
    EXPECT_EQ(fs::last_write_time(src / "OLD.TXT"), oldTime);
  }
}

// ZIP and LZH keep the host's permission bits (the owner's write bit is
// DOS's read-only attribute). An LZH member whose header keeps no bits
// comes out as a new file would, read-only when its attributes say so. An
// archive arc makes has the mode a new file gets.
TEST_F(AdapterCompleteTest, ReadOnlyAndPermissionsComeBack) {
  writeHostFile(src / "RO.TXT", "read-only");
  writeHostFile(src / "RUN.SH", "script");
  writeHostFile(src / "PLAIN.TXT", "plain");
  fs::permissions(src / "RO.TXT", static_cast<fs::perms>(0444));
  fs::permissions(src / "RUN.SH", static_cast<fs::perms>(0750));
  fs::permissions(src / "PLAIN.TXT", static_cast<fs::perms>(0640));
  const Args three = {"RO.TXT", "RUN.SH", "PLAIN.TXT"};
  const struct {
    const char* pack;
    Args add;
    const char* unpack;
    Args extract;
    const char* archive;
    std::map<std::string, mode_t> modes;
  } kinds[] = {
      {"pkzip", {"-u"}, "pkunzip", {"-x"}, "T.ZIP", {{"RO.TXT", 0444}, {"RUN.SH", 0750}, {"PLAIN.TXT", 0640}}},
      {"lharc", {"u"}, "lharc", {"x", "-c"}, "T.LZH", {{"RO.TXT", 0444}, {"RUN.SH", 0750}, {"PLAIN.TXT", 0640}}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.pack);
    Args add = k.add;
    add.push_back((root / k.archive).string());
    add.insert(add.end(), three.begin(), three.end());
    ASSERT_EQ(runAdapter(src.string(), k.pack, add).status, 0);
    Args extract = k.extract;
    extract.push_back((root / k.archive).string());
    extract.push_back(out.string() + "/");
    const AdapterOutcome outcome = runAdapter(root.string(), k.unpack, extract);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    for (const auto& [name, mode] : k.modes) EXPECT_EQ(modeOf(out / name), mode) << name;
    for (const auto& name : three) fs::permissions(out / name, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(out);
    fs::create_directories(out);
  }
  ASSERT_EQ(runAdapter(src.string(), "pack", {"-u", (root / "T.ARC").string(), "PLAIN.TXT"}).status, 0);
  EXPECT_EQ(modeOf(root / "T.ARC"), 0644u);
}

// Copying every member out: the members that cannot come out (an
// absolute path, a CRC error, a name too long for the host, a symbolic
// link) are each named, and every other member comes out.
TEST_F(AdapterCompleteTest, OneBadMemberNeverStopsTheRest) {
  const std::string longName(300, 'n');
  std::vector<ZipEntry> entries = {{"first.txt", "first"},      {"/abs/olute.txt", "absolute"},
                                   {"crc.txt", "checked"},      {longName + ".txt", "long"},
                                   {"link", "/etc/passwd", true}, {"last.txt", "last"}};
  std::string zip = storedZip(entries);
  // The data of crc.txt no longer matches its CRC.
  zip[zip.find("checked")] = 'C';
  writeHostFile(root / "BAD.ZIP", zip);
  for (const bool keepFolders : {false, true}) {
    SCOPED_TRACE(keepFolders ? "with folders" : "flat");
    const Args line = keepFolders ? Args{"-x", "-d", (root / "BAD.ZIP").string()}
                                  : Args{"-x", (root / "BAD.ZIP").string(), out.string() + "/"};
    const AdapterOutcome outcome = runAdapter(keepFolders ? out.string() : root.string(), "pkunzip", line);
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(readHostFile(out / "first.txt"), "first");
    EXPECT_EQ(readHostFile(out / "last.txt"), "last");
    for (const char* named : {"CRC.TXT is damaged", "LINK is a link", "could not be"})
      EXPECT_NE(outcome.errors.find(named), std::string::npos) << named << " in\n" << outcome.errors;
    EXPECT_FALSE(fs::exists(out / "crc.txt"));
    EXPECT_FALSE(fs::exists(out / "link"));
    // The absolute path comes out inside, without its leading "/".
    EXPECT_EQ(readHostFile(out / (keepFolders ? "abs/olute.txt" : "olute.txt")), "absolute");
    EXPECT_FALSE(fs::exists("/abs/olute.txt"));
    fs::remove_all(out);
    fs::create_directories(out);
  }
}

// More members named than one run of the tool takes: the archive comes out
// in one run into the stage, and exactly the members named reach the
// destination, with a case twin and a duplicate path among the rest.
TEST_F(AdapterCompleteTest, ManyNamedMembersAreExactlyThoseThatComeOut) {
  for (const char* kind : {"zip", "lzh"}) {
    SCOPED_TRACE(kind);
    const bool zip = std::string(kind) == "zip";
    fs::remove_all(src);
    fs::create_directories(src);
    ASSERT_TRUE(runInDirectory(src, "seq -f 'F%04g.TXT' 1 1200 | while read f; do echo \"is $f\" > $f; done"));
    writeHostFile(src / "f0001.txt", "the twin");
    const fs::path archive = root / (zip ? "MANY.ZIP" : "MANY.LZH");
    ASSERT_TRUE(runInDirectory(src, zip ? "zip -q ../MANY.ZIP *" : jlhaLine(0, "../MANY.LZH *")));
    Args args = zip ? Args{"-x"} : Args{"x", "-c"};
    args.push_back(archive.string());
    args.push_back(out.string() + "/");
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= 1200; i += 2) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.TXT", i);
      args.push_back(name);
      expected[name] = std::string("is ") + name + "\n";
    }
    const AdapterOutcome outcome = runAdapter(root.string(), zip ? "pkunzip" : "lharc", args);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(treeOf(out), expected);
    fs::remove_all(out);
    fs::create_directories(out);
  }
}

// A whole archive whose names the destination lacks comes out there
// directly, else through the stage: either way the same members land, the
// same bad ones are named and removed, and what the destination held is
// neither replaced unasked nor followed where it is a link.
TEST_F(AdapterCompleteTest, AWholeArchiveComesOutAlikeIntoAnEmptyOrAnOccupiedDestination) {
  std::string zip = storedZip({{"a.txt", "alpha"}, {"crc.txt", "checked"}, {"link", "/etc/passwd", true},
                               {"README.TXT", "readme"}});
  zip[zip.find("checked")] = 'C';  // no longer its CRC
  writeHostFile(root / "ALL.ZIP", zip);
  writeHostFile(src / "UPPER.TXT", "upper");
  writeHostFile(src / "lower.txt", "lower");
  ASSERT_TRUE(runInDirectory(src, jlhaLine(1, "../ALL.LZH UPPER.TXT lower.txt")));
  const fs::path outside = root / "outside.txt";
  struct Case {
    const char* what;
    bool lzh;
    std::function<void()> before;
    std::map<std::string, std::string> after;
    std::vector<const char*> said;
  };
  const std::vector<Case> cases = {
      {"ZIP, empty destination", false, [] {}, {{"a.txt", "alpha"}, {"README.TXT", "readme"}},
       {"CRC.TXT is damaged", "LINK is a link"}},
      {"ZIP, a read-only file of a member's name in other case", false,
       [&] {
         writeHostFile(out / "readme.txt", "user");
         fs::permissions(out / "readme.txt", fs::perms::owner_read);
       },
       {{"a.txt", "alpha"}, {"readme.txt", "user"}},
       {"CRC.TXT is damaged", "LINK is a link", "readme.txt is read-only"}},
      {"ZIP, a link of a member's name leading outside", false,
       [&] { fs::create_symlink(outside, out / "a.txt"); }, {{"a.txt", "alpha"}, {"README.TXT", "readme"}},
       {"CRC.TXT is damaged", "LINK is a link"}},
      {"LZH, empty destination", true, [] {}, {{"UPPER.TXT", "upper"}, {"lower.txt", "lower"}}, {}},
      {"LZH, a read-only file of a member's name in other case", true,
       [&] {
         writeHostFile(out / "upper.txt", "user");
         fs::permissions(out / "upper.txt", fs::perms::owner_read);
       },
       {{"upper.txt", "user"}, {"lower.txt", "lower"}}, {"upper.txt is read-only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const AdapterOutcome outcome =
        c.lzh ? runAdapter(root.string(), "lharc", {"x", "-c", (root / "ALL.LZH").string(), out.string() + "/"})
              : runAdapter(root.string(), "pkunzip", {"-x", (root / "ALL.ZIP").string(), out.string() + "/"});
    EXPECT_EQ(outcome.status == 0, c.said.empty()) << outcome.errors;
    EXPECT_EQ(treeOf(out), c.after);
    for (const char* named : c.said)
      EXPECT_NE(outcome.errors.find(named), std::string::npos) << named << " in\n" << outcome.errors;
    EXPECT_FALSE(fs::exists(out / "crc.txt"));
    EXPECT_FALSE(fs::is_symlink(out / "link"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(std::count_if(fs::directory_iterator(out), fs::directory_iterator(),
                            [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; }),
              0);
    fs::permissions(out, fs::perms::owner_all);
    fs::remove_all(out);
    fs::create_directories(out);
  }
}

// LZH members come out in-process, straight into a destination that holds
// none of their names: as the route through lhasa and the stage gives them
// (names, contents, dates, modes), lhasa never run, a member whose data do
// not match their CRC named and not left behind. Headers the library does
// not read still come out, by lhasa: the OS-9 port's short level-2 ones,
// and those of levels 1 and 2 that carry the read-only attribute.
TEST_F(AdapterCompleteTest, LzhMembersComeOutInProcessAsThroughTheStage) {
  ASSERT_TRUE(runInDirectory(src, "seq 1 20000 > BIG.TXT && : > EMPTY.TXT && echo read-only > RO.TXT && "
                                  "echo script > RUN.SH && echo 'lower case' > lower.txt && "
                                  "echo long > 'A long name.text' && chmod 444 RO.TXT && chmod 750 RUN.SH && "
                                  "touch -d '2001-02-03 04:05:06' BIG.TXT RO.TXT && touch -d '1999-12-31 23:59:58' lower.txt"));
  const std::string writable = "BIG.TXT EMPTY.TXT RUN.SH lower.txt 'A long name.text'";
  ASSERT_EQ(runAdapter(src.string(), "lharc",
                       {"u", (root / "MODES.LZH").string(), "BIG.TXT", "EMPTY.TXT", "RUN.SH", "lower.txt", "A long name.text"})
                .status,
            0);
  ASSERT_TRUE(runInDirectory(src, jlhaLine(0, "../LEVEL0.LZH RO.TXT " + writable)));
  ASSERT_TRUE(runInDirectory(src, jlhaLine(2, "../LEVEL2.LZH " + writable)));
  // Going in through the adapter, a read-only file gets the attribute.
  ASSERT_EQ(runAdapter(src.string(), "lharc",
                       {"u", (root / "READONLY.LZH").string(), "RO.TXT", "BIG.TXT", "EMPTY.TXT", "RUN.SH", "lower.txt",
                        "A long name.text"})
                .status,
            0);
  std::string shortened = readHostFile(root / "LEVEL2.LZH");
  std::vector<ArchiveMember> members;
  ASSERT_EQ(walkArchiveFile(archiveLzh, (root / "LEVEL2.LZH").string(), members), WalkResult::complete);
  std::vector<uint64_t> offsets;
  for (const ArchiveMember& m : members) offsets.push_back(m.offset);
  ASSERT_TRUE(shortenLevel2Headers(shortened, offsets));
  writeHostFile(root / "OS9.LZH", shortened);

  const ToolStub lhasa(root, "lhasa");
  const auto extract = [&](const fs::path& archive, const fs::path& into, bool stubbed) {
    return lhasa.run(root, "lharc", {"x", "-c", archive.string(), into.string() + "/"}, stubbed);
  };

  const struct {
    const char* archive;
    size_t files;
    bool inProcess;
  } cases[] = {{"MODES.LZH", 5, true}, {"LEVEL0.LZH", 6, true}, {"LEVEL2.LZH", 5, true},
               {"READONLY.LZH", 6, false}, {"OS9.LZH", 5, false}};
  const fs::path staged = root / "staged";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    // Through the stage: the destination holds a file of a member's name,
    // which the member replaces.
    emptyFolder(staged);
    writeHostFile(staged / "EMPTY.TXT", "replaced");
    const AdapterOutcome throughStage = extract(root / c.archive, staged, false);
    ASSERT_EQ(throughStage.status, 0) << throughStage.errors;
    const std::map<std::string, CameOut> expected = cameOutIn(staged);
    ASSERT_EQ(expected.size(), c.files);
    EXPECT_EQ(expected.at("BIG.TXT").contents, readHostFile(src / "BIG.TXT"));
    EXPECT_EQ(expected.at("EMPTY.TXT").contents, "");
    if (std::string(c.archive) == "READONLY.LZH") {
      EXPECT_EQ(expected.at("RO.TXT").mode, 0444u);
    }
    if (std::string(c.archive) == "MODES.LZH") {
      EXPECT_EQ(expected.at("RUN.SH").mode, 0750u);
    }
    expectAsThroughTheStage(
        lhasa, [&](bool stubbed) { return extract(root / c.archive, out, stubbed); }, out, expected, c.inProcess);
  }

  // The data of lower.txt (stored as they are) changed after its CRC was taken.
  std::string damaged = readHostFile(root / "LEVEL0.LZH");
  const size_t at = damaged.find("lower case");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'L';
  writeHostFile(root / "DAMAGED.LZH", damaged);
  emptyFolder(out);
  fs::remove(lhasa.ran);
  const AdapterOutcome bad = extract(root / "DAMAGED.LZH", out, true);
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.firstLine(), "LOWER.TXT is damaged: skipped") << bad.errors;
  EXPECT_FALSE(fs::exists(out / "lower.txt"));
  EXPECT_EQ(treeOf(out).size(), 5u);
  EXPECT_FALSE(fs::exists(lhasa.ran));
  emptyFolder(out);
}

// ZIP members come out in-process, straight into a destination that holds
// none of their names: as unzip gives them through the stage (names,
// contents, dates, modes), unzip never run. Archives zip makes (permission
// bits, past the umask too, a set-user-ID bit unzip drops, ZIP64, data
// descriptors, a member read from a pipe), one made on DOS (the read-only
// attribute, the DOS time as local time in a zone with summer time) and
// the times of extra fields alike; a member whose data do not match their
// CRC is named and not left behind. A method the library is not known to
// decode (bzip2) and a time unzip may or may not take still come out, by
// unzip.
TEST_F(AdapterCompleteTest, ZipMembersComeOutInProcessAsThroughTheStage) {
  const char* const zone = getenv("TZ");
  const std::string oldZone = zone ? zone : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ASSERT_TRUE(runInDirectory(src, "seq 1 20000 > big.txt && : > empty && echo read-only > ro.txt && "
                                  "echo script > run.sh && echo private > private.txt && echo set-id > suid && echo shared > shared && "
                                  "echo long > 'A long name with blanks.text' && chmod 444 ro.txt && chmod 750 run.sh && "
                                  "chmod 640 private.txt && chmod 4755 suid && chmod 666 shared && "
                                  "touch -d '2001-02-03 04:05:06' big.txt ro.txt && touch -d '2003-07-01 12:00:00' run.sh"));
  const std::string files = "big.txt empty ro.txt run.sh private.txt suid shared 'A long name with blanks.text'";
  ASSERT_TRUE(runInDirectory(src, "zip -q ../UNIX.ZIP " + files));
  ASSERT_TRUE(runInDirectory(src, "zip -q -fz ../ZIP64.ZIP " + files));
  ASSERT_TRUE(runInDirectory(src, "zip -q - " + files + " | cat > ../STREAMED.ZIP"));
  ASSERT_TRUE(runInDirectory(src, "printf 'from a pipe\\n' | zip -q - - | cat > ../PIPE.ZIP"));
  ASSERT_TRUE(runInDirectory(src, "zip -q -Z bzip2 ../BZIP2.ZIP " + files));
  constexpr uint16_t summer = (2003 - 1980) << 9 | 7 << 5 | 1;  // 2003-07-01
  constexpr uint16_t noon = 12 << 11 | 30 << 5 | 5;             // 12:30:10
  ZipEntry readOnly{"READONLY.TXT", "read-only on DOS"};
  readOnly.madeOnDos = true;
  readOnly.dosAttributes = 0x21;
  readOnly.date = summer;
  readOnly.time = noon;
  ZipEntry plain{"PLAIN.TXT", "plain on DOS"};
  plain.madeOnDos = true;
  plain.time = noon;
  writeHostFile(root / "DOS.ZIP", storedZip({readOnly, plain}));
  // An extended timestamp (UT) and the old Unix field (UX, access and
  // modification time) of other times: unzip takes the first, wherever it
  // stands. A time past 2038 in a member dated 2003 is not taken, which
  // the in-process route leaves to unzip.
  const auto field = [](uint16_t id, std::vector<uint32_t> words, bool flagged) {
    std::string bytes = {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8),
                         static_cast<char>(words.size() * 4 + flagged), 0};
    if (flagged) bytes += '\1';
    for (const uint32_t w : words)
      for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(w >> shift & 0xFF);
    return bytes;
  };
  ZipEntry bothFields{"BOTH.TXT", "two times"};
  bothFields.date = summer;
  bothFields.extra = field(0x5455, {1100000000}, true) + field(0x5855, {900000000, 1000000000}, false);
  ZipEntry unixField{"UX.TXT", "old Unix field"};
  unixField.extra = field(0x5855, {900000000, 1000000000}, false);
  writeHostFile(root / "FIELDS.ZIP", storedZip({bothFields, unixField}));
  ZipEntry far{"FAR.TXT", "far ahead"};
  far.date = summer;
  far.extra = field(0x5455, {0xF0000000}, true);
  writeHostFile(root / "FAR.ZIP", storedZip({far, unixField}));

  // unzip first on PATH notes that it ran and fails.
  const ToolStub unzip(root, "unzip");
  const auto extract = [&](const fs::path& archive, const fs::path& into, bool stubbed) {
    return unzip.run(root, "pkunzip", {"-x", archive.string(), into.string() + "/"}, stubbed);
  };

  const struct {
    const char* archive;
    const char* occupied;  // a member's name, which sends the others through the stage
    size_t files;
    bool inProcess;
  } cases[] = {{"UNIX.ZIP", "empty", 8, true},    {"ZIP64.ZIP", "empty", 8, true}, {"STREAMED.ZIP", "empty", 8, true},
               {"PIPE.ZIP", "-", 1, true},        {"DOS.ZIP", "PLAIN.TXT", 2, true}, {"FIELDS.ZIP", "UX.TXT", 2, true},
               {"BZIP2.ZIP", "empty", 8, false},  {"FAR.ZIP", "UX.TXT", 2, false}};
  const fs::path staged = root / "staged";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    // Through the stage: the destination holds a file of a member's name,
    // which the member replaces.
    emptyFolder(staged);
    writeHostFile(staged / c.occupied, "replaced");
    const AdapterOutcome throughStage = extract(root / c.archive, staged, false);
    ASSERT_EQ(throughStage.status, 0) << throughStage.errors;
    const std::map<std::string, CameOut> expected = cameOutIn(staged);
    ASSERT_EQ(expected.size(), c.files);
    if (c.files == 8) {
      EXPECT_EQ(expected.at("big.txt").contents, readHostFile(src / "big.txt"));
      EXPECT_EQ(expected.at("empty").contents, "");
      EXPECT_EQ(expected.at("ro.txt").mode, 0444u);
      EXPECT_EQ(expected.at("run.sh").mode, 0750u);
      EXPECT_EQ(expected.at("private.txt").mode, 0640u);
      EXPECT_EQ(expected.at("suid").mode, 0755u);
      EXPECT_EQ(expected.at("shared").mode, 0666u);  // the umask (022) not applied
    }
    if (std::string(c.archive) == "DOS.ZIP") {
      EXPECT_EQ(expected.at("READONLY.TXT").mode, 0444u);
      EXPECT_EQ(expected.at("PLAIN.TXT").mode, 0644u);
    }
    if (std::string(c.archive) == "FIELDS.ZIP") {
      EXPECT_EQ(expected.at("BOTH.TXT").mtime, 1100000000);
      EXPECT_EQ(expected.at("UX.TXT").mtime, 1000000000);
    }

    expectAsThroughTheStage(
        unzip, [&](bool stubbed) { return extract(root / c.archive, out, stubbed); }, out, expected, c.inProcess);
  }

  // The data of run.sh (stored as they are) changed after its CRC was taken.
  std::string damaged = readHostFile(root / "UNIX.ZIP");
  const size_t at = damaged.find("script\n");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'S';
  writeHostFile(root / "DAMAGED.ZIP", damaged);
  emptyFolder(out);
  fs::remove(unzip.ran);
  const AdapterOutcome bad = extract(root / "DAMAGED.ZIP", out, true);
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.firstLine(), "RUN.SH is damaged: skipped") << bad.errors;
  EXPECT_FALSE(fs::exists(out / "run.sh"));
  EXPECT_EQ(cameOutIn(out).size(), 7u);
  EXPECT_FALSE(fs::exists(unzip.ran));
  emptyFolder(out);
  if (zone) setenv("TZ", oldZone.c_str(), 1);
  else unsetenv("TZ");
}
