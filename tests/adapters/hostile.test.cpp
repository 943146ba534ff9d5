// Names are data: members and disk files whose names look like shell
// syntax, options, patterns, list files, paths out of the destination or
// links, taken through every adapter step. Only the member or file chosen
// is acted on, nothing outside the destination changes, and no shell ever
// runs (a recording "touch" first on PATH would notice).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "support/testdir.h"
#include "adapters/adapterrun.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// Every entry below dir but those under the folders skipped: files with
// their bytes, links with their targets.
std::map<std::string, std::string> snapshot(const fs::path& dir, const std::set<fs::path>& skipped) {
  std::map<std::string, std::string> found;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (skipped.count(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string key = it->path().string();
    if (it->is_symlink()) found[key] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) found[key] = readHostFile(it->path());
    else found[key] = "<dir>";
  }
  return found;
}

Args entries(const fs::path& dir) {
  Args names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class HostileNamesTest : public ::testing::Test {
 protected:
  fs::path root, out, src, outside, recorder;
  std::string savedPath;

  void SetUp() override {
    root = freshTestDirectory("hostile");
    out = root / "out";
    src = root / "src";
    outside = root / "outside";
    recorder = root / "bin";
    for (const fs::path& dir : {out, src, outside, recorder}) fs::create_directories(dir);
    writeHostFile(outside / "keep.txt", "outside, never touched");
    // Any shell that ran a name would run this "touch".
    for (const char* program : {"touch", "cmd"}) {
      writeHostFile(recorder / program, "#!/bin/sh\necho \"$0 $*\" >> " + (root / "record").string() + "\n");
      fs::permissions(recorder / program, fs::perms::owner_all);
    }
    savedPath = getenv("PATH");
    setenv("PATH", (recorder.string() + ":" + savedPath).c_str(), 1);
    setenv("VELTRANO_DRIVES", ("C=" + root.string()).c_str(), 1);
    dosInitDrives();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("VELTRANO_DRIVES");
    EXPECT_FALSE(fs::exists(root / "record")) << readHostFile(root / "record");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // What must not change while an archive step runs: everything but the
  // folder it works in and the archive it changes.
  std::map<std::string, std::string> untouched(const fs::path& workFolder, const fs::path& archive) const {
    auto all = snapshot(root, {workFolder, archive});
    all.erase(archive.string());
    return all;
  }

  static Args listed(ArchiveTool tool, const fs::path& archive) {
    bool ok = false;
    Args names = listMembers(tool, archive.string(), ok);
    EXPECT_TRUE(ok) << archive;
    return names;
  }
  static Args shown(ArchiveTool tool, const fs::path& archive) {
    Args names;
    for (const std::string& dos : memberDosNames(listed(tool, archive))) names.push_back(cp437ToHost(dos));
    return names;
  }
  // The name a window shows for a disk file, as VELTRANO hands it over.
  static std::string dosNameOf(const fs::path& file) {
    std::string dos;
    EXPECT_EQ(dosFromHostPath(file.string(), dos), dosOk) << file;
    return cp437ToHost(dos.substr(dos.rfind('\\') + 1));
  }
  std::string outWord() const { return out.string() + "/"; }
};

struct HostileMember {
  std::string name;
  std::string comesOutAs;  // "" when it must not come out
};

TEST_F(HostileNamesTest, EachZipMemberIsTheOneChosenAndStaysInTheDestination) {
  const std::string abs = (outside / "abs").string();
  const std::vector<HostileMember> table = {
      {"$(touch pwned).txt", "$(touch pwned).txt"},
      {"`touch pwned`.txt", "`touch pwned`.txt"},
      {"a&b.txt", "a&b.txt"},
      {"#1.txt", "#1.txt"},
      {"a(1).txt", "a(1).txt"},
      {"it's.txt", "it's.txt"},
      {"-x", "-x"},
      {"-d" + outside.string() + "/d", "d"},
      {"-TTtouch pwned;true", "-TTtouch pwned;true"},
      {"@notes", "@notes"},
      {"[a].txt", "[a].txt"},
      {"*", "*"},
      {"Case.txt", "Case.txt"},
      {"CASE.TXT", "CASE.TXT"},
      {"Long Name One.txt", "Long Name One.txt"},
      {"Long Name Two.txt", "Long Name Two.txt"},
      {"../../x", "x"},
      {abs, "abs"},
      {"lnk", ""},  // a link to the folder outside
      {"lnk/through", "through"},
  };
  std::vector<ZipEntry> zipEntries;
  for (const HostileMember& m : table)
    zipEntries.push_back({m.name, m.name == "lnk" ? outside.string() : "data of " + m.name, m.name == "lnk"});
  const fs::path archive = root / "h.zip";
  writeHostFile(archive, storedZip(zipEntries));
  const std::string original = readHostFile(archive);
  const Args names = shown(ArchiveTool::zip, archive);
  ASSERT_EQ(names.size(), table.size());
  const auto before = untouched(out, archive);

  // One at a time, by the name the window shows.
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name + " shown as " + names[i]);
    fs::remove_all(out);
    fs::create_directories(out);
    const AdapterOutcome outcome = runAdapter(root, "pkunzip", {"-x", archive.string(), outWord(), names[i]});
    if (table[i].comesOutAs.empty()) {
      EXPECT_NE(outcome.status, 0);
      EXPECT_EQ(outcome.firstLine(), names[i] + " is a link: skipped");
      EXPECT_EQ(entries(out), Args{});
    } else {
      EXPECT_EQ(outcome.status, 0) << outcome.errors;
      EXPECT_EQ(entries(out), Args{table[i].comesOutAs});
      EXPECT_EQ(readHostFile(out / table[i].comesOutAs), "data of " + table[i].name);
    }
    EXPECT_EQ(untouched(out, archive), before);
  }

  // Several together and all: the link is left out, and of the case twins
  // the later comes out under the name the window shows for it.
  Args expected;
  for (const HostileMember& m : table)
    if (!m.comesOutAs.empty() && m.name != "CASE.TXT") expected.push_back(m.comesOutAs);
  expected.push_back("case~1.txt");
  std::sort(expected.begin(), expected.end());
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all" : "several");
    fs::remove_all(out);
    fs::create_directories(out);
    Args args = {"-x", archive.string(), outWord()};
    if (!all) args.insert(args.end(), names.begin(), names.end());
    const AdapterOutcome outcome = runAdapter(root, "pkunzip", args);
    EXPECT_NE(outcome.status, 0);  // the link
    EXPECT_EQ(entries(out), expected) << outcome.errors;
    EXPECT_EQ(readHostFile(out / "case~1.txt"), "data of CASE.TXT");
    EXPECT_EQ(readHostFile(out / "Case.txt"), "data of Case.txt");
    EXPECT_EQ(untouched(out, archive), before);
  }

  // Deleting: exactly the member named goes.
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name + " shown as " + names[i]);
    writeHostFile(archive, original);
    const AdapterOutcome outcome = runAdapter(root, "pkzip", {"-d", archive.string(), names[i]});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    Args want;
    for (const HostileMember& m : table)
      if (m.name != table[i].name) want.push_back(m.name);
    EXPECT_EQ(listed(ArchiveTool::zip, archive), want);
    EXPECT_EQ(untouched(out, archive), before);
    EXPECT_EQ(entries(root), (Args{"bin", "h.zip", "out", "outside", "src"}));  // no stage left
  }
}

TEST_F(HostileNamesTest, EachDiskFileGoesInAsItselfAndComesBackOut) {
  const Args files = {"$(touch pwned).txt", "`touch pwned`.txt", "a&b.txt", "#1.txt", "a(1).txt", "it's.txt",
                      "-x", "-TTtouch pwned;true", "@notes", "[a].txt", "*", "Case.txt", "CASE.TXT",
                      "Long Name One.txt", "Long Name Two.txt"};
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    fs::remove_all(src);
    fs::remove_all(out);
    fs::create_directories(out);
    for (const std::string& name : files) writeHostFile(src / name, "file " + name);
    const fs::path archive = root / k.archive("h");
    const auto before = untouched(src, archive);
    // One at a time under the DOS name the window shows for it, from the
    // window's directory, as VELTRANO adds them.
    std::multiset<std::string> contents;
    for (const std::string& name : files) {
      SCOPED_TRACE(name);
      Args args = k.update;
      args.insert(args.end(), {archive.string(), dosNameOf(src / name)});
      const AdapterOutcome outcome = runAdapter(src, k.pack, args);
      EXPECT_EQ(outcome.status, 0) << outcome.errors;
      contents.insert("file " + name);
      EXPECT_EQ(listed(k.tool, archive).size(), contents.size());
    }
    if (k.tool != ArchiveTool::arc) {  // ARC holds 8.3 names: aliases go in
      Args stored = listed(k.tool, archive);
      std::sort(stored.begin(), stored.end());
      Args want = files;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(stored, want);
    }
    EXPECT_EQ(untouched(src, archive), before);

    // Out again, all of them: every file's bytes once.
    Args args = k.extract;
    args.insert(args.end(), {archive.string(), outWord()});
    const AdapterOutcome extracted = runAdapter(root, k.unpack, args);
    EXPECT_EQ(extracted.status, 0) << extracted.errors;
    std::multiset<std::string> got;
    for (const std::string& name : entries(out)) got.insert(readHostFile(out / name));
    EXPECT_EQ(got, contents);

    // Moving one in deletes that one file only; deleting one member takes
    // that member only.
    const std::string victim = "-x";
    Args move = k.move;
    move.insert(move.end(), {archive.string(), dosNameOf(src / victim)});
    EXPECT_EQ(runAdapter(src, k.pack, move).status, 0);
    EXPECT_FALSE(fs::exists(src / victim));
    EXPECT_EQ(entries(src).size(), files.size() - 1);
    const Args members = shown(k.tool, archive);
    const Args stored = listed(k.tool, archive);
    for (const std::string& gone : {std::string("CASE.TXT"), std::string("[a].txt")}) {
      const auto at = std::find(stored.begin(), stored.end(), gone);
      if (at == stored.end()) continue;  // ARC keeps it under an alias
      Args remove = k.remove;
      remove.insert(remove.end(), {archive.string(), members[static_cast<size_t>(at - stored.begin())]});
      const Args was = listed(k.tool, archive);
      EXPECT_EQ(runAdapter(root, k.pack, remove).status, 0) << gone;
      Args now = listed(k.tool, archive);
      Args want = was;
      want.erase(std::find(want.begin(), want.end(), gone));
      EXPECT_EQ(now, want) << gone;
      break;
    }
    EXPECT_EQ(entries(root), (Args{"bin", k.archive("h"), "out", "outside", "src"}));  // no stage left
    fs::remove(archive);
  }
}

}  // namespace
