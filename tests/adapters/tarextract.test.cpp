// UNTAR, run as VELTRANO runs it: members of tarballs and 7z archives made
// by the real tools come out as `tar -x` gives them, folders dropped; a
// name selects exactly the member the window shows under it; hostile names
// and links write nothing outside the destination; failures change nothing
// and say why on the first line; a stop signal leaves no stage.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "adapters/adapterrun.h"
#include "support/archivers.h"
#include "platform/archives.h"
#include "platform/names.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // name -> contents

// Every regular file below dir by its path from dir, with its contents;
// links and folders as markers.
Files filesBelow(const fs::path& dir) {
  Files files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink()) files[rel] = "<link>";
    else if (it->is_directory()) files[rel] = "<dir>";
    else files[rel] = readHostFile(it->path());
  }
  return files;
}

// The name a window shows for each member of an archive, by stored name.
std::map<std::string, std::string> shownNames(const fs::path& archive) {
  std::vector<ArchiveMember> members;
  walkArchiveFile(archiveTar, archive.string(), members);
  std::vector<std::string> names;
  for (const ArchiveMember& m : members) names.push_back(m.name);
  const std::vector<std::string> shown = memberDosNames(names);
  std::map<std::string, std::string> byName;
  for (size_t i = 0; i < names.size(); ++i) byName[names[i]] = cp437ToHost(shown[i]);
  return byName;
}

bool stageLeft(const fs::path& dir) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->path().filename().string().rfind(".veltrano-", 0) == 0) return true;
  return false;
}

class TarExtractTest : public AdapterFolders {
 protected:
  TarExtractTest() : AdapterFolders("tarextract") {}
  AdapterOutcome untar(const Args& args, const AdapterOptions& options = {}) {
    return runAdapter(root, "untar", args, options);
  }
  void clearOut() {
    fs::remove_all(out);
    fs::create_directories(out);
  }
};

TEST_F(TarExtractTest, EveryTypeComesOutAsTheToolsMadeItWithoutFolders) {
  writeHostFile(src / "tree/main.c", patternedData(70000, 1));
  writeHostFile(src / "tree/Read Me.text", "read me\n");
  writeHostFile(src / "tree/docs/guide.txt", patternedData(3000, 2));
  writeHostFile(src / "tree/empty", "");
  setModified(src / "tree/main.c", 2021, 3, 4, 5, 6);
  struct Kind {
    const char* archive;
    Args make;
  } kinds[] = {
      {"t.tar.gz", {"tar", "czf", "../t.tar.gz", "tree"}},
      {"t.tar.xz", {"tar", "cJf", "../t.tar.xz", "tree"}},
      {"t.tbz", {"tar", "cjf", "../t.tbz", "tree"}},
      {"t.tar.zst", {"tar", "--zstd", "-cf", "../t.tar.zst", "tree"}},
      {"t.tar", {"bsdtar", "-cf", "../t.tar", "tree"}},
      {"t.7z", {"7z", "a", "-bd", "../t.7z", "tree"}},
  };
  const Files expected = {{"main.c", readHostFile(src / "tree/main.c")},
                          {"Read Me.text", "read me\n"},
                          {"guide.txt", readHostFile(src / "tree/docs/guide.txt")},
                          {"empty", ""}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.archive);
    ASSERT_EQ(runProgram(src, k.make), 0);
    const std::string before = readHostFile(root / k.archive);
    // All members, then the current ones by the names the window shows.
    AdapterOutcome outcome = untar({"-x", (root / k.archive).string(), out.string() + "/"});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(filesBelow(out), expected);
    struct stat st {};
    ASSERT_EQ(stat((out / "main.c").c_str(), &st), 0);
    struct stat made {};
    ASSERT_EQ(stat((src / "tree/main.c").c_str(), &made), 0);
    EXPECT_EQ(st.st_mtime, made.st_mtime);
    clearOut();
    const auto shown = shownNames(root / k.archive);
    outcome = untar({"-x", (root / k.archive).string(), out.string() + "/", shown.at("tree/Read Me.text"),
                     shown.at("tree/docs/guide.txt")});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(filesBelow(out), (Files{{"Read Me.text", "read me\n"}, {"guide.txt", expected.at("guide.txt")}}));
    clearOut();
    EXPECT_EQ(readHostFile(root / k.archive), before);
  }

  // A compressed file that holds no tarball is its one member.
  writeHostFile(src / "notes.txt", "just notes\n");
  ASSERT_EQ(runProgram(src, {"gzip", "-k", "notes.txt"}), 0);
  const AdapterOutcome outcome = untar({"-x", (src / "notes.txt.gz").string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(filesBelow(out), (Files{{"notes.txt", "just notes\n"}}));
  EXPECT_FALSE(stageLeft(root));
}

// A conversion extracts with "-d": every member under its own path, folders
// made, case twins and dot files kept apart; climbing parts are dropped.
TEST_F(TarExtractTest, WithFoldersKeptEveryMemberIsItsOwnPath) {
  writeHostFile(src / "t/sub/inner.txt", "sub\n");
  writeHostFile(src / "t/other/inner.txt", "other\n");
  writeHostFile(src / "t/Case.txt", "mixed\n");
  writeHostFile(src / "t/CASE.TXT", "upper\n");
  writeHostFile(src / "t/.dot", "dot\n");
  ASSERT_EQ(runProgram(src / "t", {"tar", "czf", "../../t.tgz", "."}), 0);
  writeHostFile(root / "climb.tar", ustarArchive({{"../../up.txt", "up"}}));
  AdapterOutcome outcome = untar({"-x", "-d", (root / "t.tgz").string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(filesBelow(out), (Files{{"sub", "<dir>"},
                                    {"sub/inner.txt", "sub\n"},
                                    {"other", "<dir>"},
                                    {"other/inner.txt", "other\n"},
                                    {"Case.txt", "mixed\n"},
                                    {"CASE.TXT", "upper\n"},
                                    {".dot", "dot\n"}}));
  clearOut();
  outcome = untar({"-x", "-d", (root / "climb.tar").string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(filesBelow(out), (Files{{"up.txt", "up"}}));
  EXPECT_FALSE(fs::exists(root / "up.txt"));
  EXPECT_FALSE(stageLeft(root));
}

// Member names that are shell syntax, options, patterns, climbing or
// absolute paths, links: each word takes exactly its member, and every
// file lands inside the destination under its last name part.
TEST_F(TarExtractTest, NamesSelectExactlyTheirMemberAndNothingLandsOutside) {
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  writeHostFile(outside / "target", "outside file");
  const std::string absolute = (outside / "abs").string();
  const std::vector<TarEntry> entries = {
      {"-x", "dash x"},
      {"../../climb", "climbing"},
      {absolute, "absolute"},
      {"$(touch pwned)", "shell"},
      {"a&b.txt", "ampersand"},
      {"*", "star"},
      {"-d", "dash d"},
      {"dir/", "", '5'},
      {"dir/../../../esc.txt", "escape"},
      {"link", "", '2', "../outside/target"},
      {"hard", "", '1', "-x"},
      {"sub/-x", "second dash x"},
  };
  writeHostFile(root / "hostile.tar", ustarArchive(entries));
  const fs::path archive = root / "hostile.tar";
  const auto shown = shownNames(archive);
  const Files outsideBefore = filesBelow(outside);

  // Everything: the links are skipped and said; the rest lands flat.
  AdapterOutcome outcome = untar({"-x", archive.string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.errors.find(shown.at("link") + " is a link: skipped"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find(shown.at("hard") + " is a link: skipped"), std::string::npos) << outcome.errors;
  const Files all = filesBelow(out);
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(all.at("-x"), "dash x");
  EXPECT_EQ(all.at("climb"), "climbing");
  EXPECT_EQ(all.at("abs"), "absolute");
  EXPECT_EQ(all.at("$(touch pwned)"), "shell");
  EXPECT_EQ(all.at("*"), "star");
  EXPECT_EQ(all.at("esc.txt"), "escape");
  // The second "-x" comes out under the name the window shows for it.
  EXPECT_EQ(all.at(dosLowerCase(shown.at("sub/-x"))), "second dash x");
  EXPECT_EQ(filesBelow(outside), outsideBefore);
  for (const char* stray : {"climb", "esc.txt", "pwned", "-x"}) EXPECT_FALSE(fs::exists(root / stray)) << stray;
  EXPECT_FALSE(stageLeft(root));

  // One word, one member, whatever the name says.
  struct Case {
    std::string word;
    Files expected;
  } cases[] = {
      {shown.at("-x"), {{"-x", "dash x"}}},
      {"-x", {{"-x", "dash x"}}},
      {shown.at("sub/-x"), {{"-x", "second dash x"}}},
      {shown.at("../../climb"), {{"climb", "climbing"}}},
      {shown.at(absolute), {{"abs", "absolute"}}},
      {shown.at("$(touch pwned)"), {{"$(touch pwned)", "shell"}}},
      {shown.at("*"), {{"*", "star"}}},
      {"-d", {{"-d", "dash d"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    clearOut();
    outcome = untar({"-x", archive.string(), out.string() + "/", c.word});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(filesBelow(out), c.expected);
  }
  // Words that are patterns or name a link take nothing.
  for (const std::string& word : {std::string("*.*"), std::string("?x"), shown.at("link")}) {
    SCOPED_TRACE(word);
    clearOut();
    outcome = untar({"-x", archive.string(), out.string() + "/", word});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(filesBelow(out), Files{});
  }
  EXPECT_EQ(filesBelow(outside), outsideBefore);
  EXPECT_FALSE(stageLeft(root));
}

// A failed step changes nothing it should not, and its first line says why.
TEST_F(TarExtractTest, FailuresChangeNothingAndSayWhy) {
  writeHostFile(src / "first.txt", "first\n");
  writeHostFile(src / "big.bin", patternedData(400000, 3));
  writeHostFile(src / "last.txt", "last\n");
  ASSERT_EQ(runProgram(src, {"tar", "cf", "../t.tar", "first.txt", "big.bin", "last.txt"}), 0);
  const fs::path archive = root / "t.tar";
  const std::string whole = readHostFile(archive);
  writeHostFile(root / "cut.tar", whole.substr(0, 200000));
  writeHostFile(root / "junk.tgz", "no archive at all");
  writeHostFile(src / "secret.txt", "secret\n");
  ASSERT_EQ(runProgram(src, {"7z", "a", "-bd", "-pSECRET", "../locked.7z", "secret.txt"}), 0);

  struct Case {
    const char* what;
    Args args;
    std::string firstLine;
    Files after;
    uint64_t sizeLimit = 0;
  } cases[] = {
      {"missing destination", {"-x", archive.string(), (root / "nope").string() + "/"},
       "Destination " + (root / "nope").string() + "/ does not exist", {}},
      {"no archive", {"-x", (root / "junk.tgz").string(), out.string() + "/"},
       "Archive " + (root / "junk.tgz").string() + " cannot be read", {}},
      {"a name of no member", {"-x", archive.string(), out.string() + "/", "NONE.TXT"},
       "NONE.TXT is not in the archive", {}},
      {"cut in the middle", {"-x", (root / "cut.tar").string(), out.string() + "/"},
       "Archive " + (root / "cut.tar").string() + " is damaged: the members after the damage are missing",
       {{"first.txt", "first\n"}}},
      {"full disk", {"-x", archive.string(), out.string() + "/"}, "FIRST.TXT could not be extracted: the disk is full",
       {}, 3},
      {"encrypted", {"-x", (root / "locked.7z").string(), out.string() + "/"}, "SECRET.TXT is encrypted: skipped",
       {}},
      {"adding", {"-a", archive.string(), "first.txt"}, "untar: unknown or missing option", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearOut();
    AdapterOptions options;
    options.fileSizeLimit = c.sizeLimit;
    const AdapterOutcome outcome = untar(c.args, options);
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.firstLine(), c.firstLine) << outcome.errors;
    EXPECT_EQ(filesBelow(out), c.after);
    EXPECT_FALSE(stageLeft(root));
  }
  EXPECT_EQ(readHostFile(archive), whole);

  // A member before the damage comes out whole.
  clearOut();
  AdapterOutcome outcome = untar({"-x", (root / "cut.tar").string(), out.string() + "/", "FIRST.TXT"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;

  // What stands in the destination: a folder and a read-only file are
  // never replaced; -n replaces only an older file; -x replaces (the
  // question was asked before).
  clearOut();
  fs::create_directories(out / "big.bin");
  writeHostFile(out / "first.txt", "mine");
  fs::permissions(out / "first.txt", fs::perms::owner_read);
  writeHostFile(out / "LAST.TXT", "older");
  setModified(out / "LAST.TXT", 2001, 1, 1, 0, 0);
  outcome = untar({"-x", archive.string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.firstLine(), "first.txt is read-only: not replaced") << outcome.errors;
  EXPECT_NE(outcome.errors.find("big.bin is a folder: not replaced"), std::string::npos) << outcome.errors;
  EXPECT_EQ(filesBelow(out), (Files{{"big.bin", "<dir>"}, {"first.txt", "mine"}, {"LAST.TXT", "last\n"}}));
  fs::permissions(out / "first.txt", fs::perms::owner_all);
  writeHostFile(out / "first.txt", "newer");
  writeHostFile(out / "LAST.TXT", "older");
  setModified(out / "LAST.TXT", 2001, 1, 1, 0, 0);
  fs::remove(out / "big.bin");
  outcome = untar({"-n", archive.string(), out.string() + "/", "FIRST.TXT", "LAST.TXT"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(filesBelow(out), (Files{{"first.txt", "newer"}, {"LAST.TXT", "last\n"}}));
  EXPECT_FALSE(stageLeft(root));
}

TEST_F(TarExtractTest, AStopSignalInTheMiddleOfALargeMemberLeavesNoStage) {
  writeHostFile(src / "big.dat", std::string(128u << 20, 'z'));
  ASSERT_EQ(runProgram(src, {"tar", "cJf", "../big.tar.xz", "big.dat"}), 0);
  fs::remove(src / "big.dat");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    int errorsFd = -1;
    const pid_t pid = startAdapter(root, "untar", {"-x", (root / "big.tar.xz").string(), out.string() + "/"}, errorsFd);
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(out, error);
           !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error) && it->file_size(error) > 0) writing = true;
      if (!writing) poll(nullptr, 0, 5);
    }
    EXPECT_TRUE(writing) << "nothing was being written";
    kill(pid, sig);
    const AdapterOutcome outcome = finishAdapter(pid, errorsFd);
    EXPECT_EQ(outcome.status, 128 + sig) << outcome.errors;
    EXPECT_EQ(filesBelow(out), Files{});
  }
}

}  // namespace
