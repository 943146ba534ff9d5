// The archiver adapters: which Debian tool command each of VELTRANO's
// command lines becomes, and, run for real under their five names with
// standard input closed, what they leave in archives and directories:
// members found without regard to case and by the short names a listing
// shows, real names kept, dates kept, and nothing lost when a step fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "platform/dos.h"
#include "adapters/adapterrun.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// --- Command lines to calls -----------------------------------------------------

struct ParseCase {
  // The name the adapter was called under, as the rows show it: in any case and with or without a
  // leading path. The fields after it are the words that follow and what parseArchiverCall is
  // expected to make of them.
  const char* program;
  Args args;
  ArchiveTool tool;
  ArchiveAction action;
  const char* archive;
  // Empty in every row. Where a real directory is passed, the loop below only checks that
  // call.directory is not empty, so the row need not spell out the exact form the parser gives it.
  const char* directory;
  Args names;
};

// Each row is a line as VELTRANO writes it for one of the five names. A target directory word must
// land in call.directory and never in call.names, and any member words after it must come through
// in order.
TEST(ArchiverCallTest, EachCommandLineOfVeltranoIsTaken) {
  // A directory that exists. It lets the rows give a real target directory, with or without a
  // trailing slash. The row with no directory word then shows that the word after the archive,
  // A.TXT, is taken as a member.
  const std::string tmp = fs::temp_directory_path().string();
  const ParseCase cases[] = {
      {"PKZIP", {"-u", "/a/x.zip", "A.TXT", "B.TXT"}, ArchiveTool::zip, ArchiveAction::update, "/a/x.zip", "",
       {"A.TXT", "B.TXT"}},
      {"/build/adapters/pkzip", {"-a", "BACKUP", "@/l/qzlist.dat"}, ArchiveTool::zip, ArchiveAction::add, "BACKUP", "",
       {"@/l/qzlist.dat"}},
      {"pkzip", {"-m", "/a/x.zip", "*.*"}, ArchiveTool::zip, ArchiveAction::move, "/a/x.zip", "", {"*.*"}},
      {"pkzip", {"-d", "/a/x.zip", "README~1.TXT"}, ArchiveTool::zip, ArchiveAction::remove, "/a/x.zip", "",
       {"README~1.TXT"}},
      {"pkunzip", {"-x", "/a/x.zip", tmp + "/", "A.TXT"}, ArchiveTool::zip, ArchiveAction::extract, "/a/x.zip",
       "", {"A.TXT"}},
      {"pkunzip", {"-n", "/a/x.zip", tmp}, ArchiveTool::zip, ArchiveAction::extractNewer, "/a/x.zip", "", {}},
      // An empty target directory: the shell drops the word, a member follows.
      {"pkunzip", {"-x", "/a/x.zip", "A.TXT"}, ArchiveTool::zip, ArchiveAction::extract, "/a/x.zip", "", {"A.TXT"}},
      {"LHARC", {"u", "/a/x.lzh", "A.TXT"}, ArchiveTool::lzh, ArchiveAction::update, "/a/x.lzh", "", {"A.TXT"}},
      {"lharc", {"m", "/a/x.lzh", "*.*"}, ArchiveTool::lzh, ArchiveAction::move, "/a/x.lzh", "", {"*.*"}},
      {"lharc", {"d", "/a/x.lzh", "A.TXT"}, ArchiveTool::lzh, ArchiveAction::remove, "/a/x.lzh", "", {"A.TXT"}},
      {"lharc", {"x", "-c", "/a/x.lzh", tmp + "/", "A.TXT"}, ArchiveTool::lzh, ArchiveAction::extract, "/a/x.lzh",
       "", {"A.TXT"}},
      // No command letter: only newer files.
      {"lharc", {"/a/x.lzh", tmp + "/"}, ArchiveTool::lzh, ArchiveAction::extractNewer, "/a/x.lzh", "", {}},
      {"pack", {"-u", "/a/x.arc", "A.TXT"}, ArchiveTool::arc, ArchiveAction::update, "/a/x.arc", "", {"A.TXT"}},
      {"PACK", {"-m", "/a/x.arc", "*.*"}, ArchiveTool::arc, ArchiveAction::move, "/a/x.arc", "", {"*.*"}},
      {"pack", {"-d", "/a/x.arc", "A.TXT"}, ArchiveTool::arc, ArchiveAction::remove, "/a/x.arc", "", {"A.TXT"}},
      {"unpack", {"-x", "/a/x.arc", tmp + "/"}, ArchiveTool::arc, ArchiveAction::extract, "/a/x.arc", "", {}},
      {"unpack", {"-n", "/a/x.arc", tmp + "/", "A.TXT"}, ArchiveTool::arc, ArchiveAction::extractNewer,
       "/a/x.arc", "", {"A.TXT"}},
  };
  for (const ParseCase& c : cases) {
    ArchiverCall call;
    std::string error;
    ASSERT_TRUE(parseArchiverCall(c.program, c.args, call, error)) << c.program << ": " << error;
    EXPECT_EQ(call.tool, c.tool) << c.program;
    EXPECT_EQ(call.action, c.action) << c.program << " " << c.args[0];
    EXPECT_EQ(call.archive, c.archive) << c.program;
    // Where each kind puts its target. For pkunzip and unpack it comes right after the option and
    // the archive, at args[2]. For lharc it comes right after the archive: args[1] with no command
    // letter, or args[3] after "x -c". For example, {"x", "-c", "/a/x.lzh", tmp + "/", "A.TXT"}
    // matches at args[3], so only call.directory being non-empty is checked.
    const bool directoryGiven = c.args.size() > 2 && (c.args[2] == tmp || c.args[2] == tmp + "/");
    const bool lharcDirectory = c.args.size() > 1 && (c.args[1] == tmp + "/" || (c.args.size() > 3 && c.args[3] == tmp + "/"));
    if (directoryGiven || lharcDirectory) EXPECT_FALSE(call.directory.empty()) << c.program << " " << c.args[0];
    else EXPECT_EQ(call.directory, c.directory) << c.program << " " << c.args[0];
    EXPECT_EQ(call.names, c.names) << c.program << " " << c.args[0];
  }
}

// Every refused line must do both things: return false and leave a message in error. A refusal
// with an empty message fails as well.
TEST(ArchiverCallTest, LinesNoArchiverTakesAreRefused) {
  const std::pair<const char*, Args> refused[] = {
      {"veltrano-archiver", {"-u", "/a/x.zip", "A"}},  // not one of the five names
      {"pkzip", {"-x", "/a/x.zip"}},                   // extracting is PKUNZIP's
      {"pkunzip", {"-u", "/a/x.zip", "A"}},
      {"pkzip", {"-u", "/a/x.zip"}},  // nothing to add
      {"pkzip", {"-d", "/a/x.zip"}},  // nothing to delete
      {"pack", {}},
      {"lharc", {"u"}},  // no archive
  };
  for (const auto& [program, args] : refused) {
    ArchiverCall call;
    std::string error;
    EXPECT_FALSE(parseArchiverCall(program, args, call, error)) << program;
    EXPECT_FALSE(error.empty()) << program;
  }
}

// --- Calls to the Debian tools ---------------------------------------------------

TEST(ArchiverCommandTest, EachStepBecomesTheToolsOwnCommand) {
  // Two names differing only in case. The expected commands keep each spelling exactly as given.
  const Args two = {"A.TXT", "b.txt"};
  // zip: no name a pattern (-nw) or an option ("./"), its temporary file
  // in the stage (-b).
  EXPECT_EQ(addCommand(ArchiveTool::zip, ArchiveAction::update, "/s/x.zip", "/s", two),
            (Args{"zip", "-nw", "-b", "/s", "-u", "/s/x.zip", "./A.TXT", "./b.txt"}));
  // A zip move becomes a plain add with no -u. Names that start with "-" or "@" get "./" in front,
  // so zip reads them as files and not as options or list files.
  EXPECT_EQ(addCommand(ArchiveTool::zip, ArchiveAction::move, "/s/x.zip", "/s", {"-TTcmd", "@notes"}),
            (Args{"zip", "-nw", "-b", "/s", "/s/x.zip", "./-TTcmd", "./@notes"}));
  // Level-0 headers; a move adds and deletes afterwards.
  EXPECT_EQ(addCommand(ArchiveTool::lzh, ArchiveAction::update, "/x.lzh", "/s", two),
            (Args{"jlha", "u1", "/x.lzh", "A.TXT", "b.txt"}));
  // jlha gets its names bare, while the zip and arc lines prefix each name with "./".
  EXPECT_EQ(addCommand(ArchiveTool::lzh, ArchiveAction::move, "/x.lzh", "/s", two),
            (Args{"jlha", "a1", "/x.lzh", "A.TXT", "b.txt"}));
  EXPECT_EQ(addCommand(ArchiveTool::arc, ArchiveAction::update, "x.arc", "/s", two),
            (Args{"arc", "u", "x.arc", "./A.TXT", "./b.txt"}));
  EXPECT_EQ(addCommand(ArchiveTool::arc, ArchiveAction::add, "x.arc", "/s", two),
            (Args{"arc", "a", "x.arc", "./A.TXT", "./b.txt"}));

  // With -nw in the line, "[a].txt" gets no escaping for zip; only the "./" prefix is added.
  // Deleting also adds -q.
  EXPECT_EQ(removeCommand(ArchiveTool::zip, "/s/x.zip", "/s", {"[a].txt", "-x"}),
            (Args{"zip", "-q", "-nw", "-b", "/s", "-d", "/s/x.zip", "./[a].txt", "./-x"}));
  // The expected lzh line passes "-x" bare after the archive, while arc turns "@A" into "./@A".
  EXPECT_EQ(removeCommand(ArchiveTool::lzh, "x.lzh", "/s", {"-x"}), (Args{"jlha", "d", "x.lzh", "-x"}));
  EXPECT_EQ(removeCommand(ArchiveTool::arc, "x.arc", "/s", {"@A"}), (Args{"arc", "d", "x.arc", "./@A"}));

  // unzip reads member names as patterns and options.
  EXPECT_EQ(extractCommand(ArchiveTool::zip, "/x.zip", "/s", {"[a]*.txt", "-d/tmp/x", "a?\\b", "x-y"}),
            (Args{"unzip", "-qq", "-o", "/x.zip", "[[]a][*].txt", "[-]d/tmp/x", "a[?]\\\\b", "x-y", "-d", "/s"}));
  // With no names, nothing follows the archive. The stage reaches lhasa inside its option word, as
  // "w=/s".
  EXPECT_EQ(extractCommand(ArchiveTool::lzh, "/x.lzh", "/s", {}), (Args{"lhasa", "xfw=/s", "/x.lzh"}));
  // arc extracts with "xo" and gets the same "./" prefix on names as when adding.
  EXPECT_EQ(extractCommand(ArchiveTool::arc, "/x.arc", "/s", {"A"}), (Args{"arc", "xo", "/x.arc", "./A"}));
}

TEST(ArchiverMembersTest, AWordSelectsTheOneMemberTheListingShowsUnderIt) {
  // Indexes 5 and 6 are case twins. Index 7 is a member literally named "*". Index 3 sits in a
  // folder, and index 2 is the folder's own entry.
  const Args members = {"readme.txt", "My Long Name.txt", "docs/", "docs/notes.txt", "A.TXT",
                        "Case.txt",   "CASE.TXT",         "*",     "\xc3\x84rger.txt"};
  // Each word maps to the indices it selects, never more than one. For example, "NOTES.TXT"
  // selects nothing even though index 3 ends that way, because the expected listing name for it is
  // NOTES~1.TXT. "docs/" selects nothing either, so a folder entry is never picked.
  const std::pair<const char*, std::vector<size_t>> cases[] = {
      {"readme.txt", {0}},   {"README.TXT", {0}},
      {"MYLONG~1.TXT", {1}}, {"mylong~1.txt", {1}},
      {"My Long Name.txt", {1}},  // its stored name
      {"my long name.TXT", {}},   // no listing shows it so
      {"a.txt", {4}},
      // Case twins: the first holds the plain name, the second its alias.
      {"CASE.TXT", {5}},     {"Case.txt", {5}}, {"CASE~1.TXT", {6}},
      // Never a pattern: "*.*" and "*" name no member or exactly the one.
      {"*.*", {}},           {"*", {7}},        {"_~1", {7}},
      {"NOTES.TXT", {}},     {"NOTES~1.TXT", {3}}, {"docs/", {}}, {"GONE.TXT", {}},
      // Ä in code page 437 or UTF-8.
      {"\x8eRGER.TXT", {8}},   {"\xc3\x84RGER.TXT", {8}},
  };
  // An empty expected vector means the word selects no member.
  for (const auto& [word, expected] : cases) EXPECT_EQ(membersNamed(members, word), expected) << word;
}

TEST(ArchiverMembersTest, MembersComeOutInsideTheStage) {
  // Worked cases. "../../x" becomes "x". The leading "/" is dropped, so "/tmp/x" becomes "tmp/x".
  // In "a/./../b", the "." and ".." parts are dropped and nothing climbs out, giving "a/b". A bare
  // ".." becomes empty. Backslashes turn into slashes, and "-d/tmp/x" stays as it is, a path.
  const std::pair<const char*, const char*> cases[] = {
      {"a/b.txt", "a/b.txt"}, {"../../x", "x"}, {"/tmp/x", "tmp/x"}, {"a/./../b", "a/b"},
      {"..", ""},             {"dos\\path.txt", "dos/path.txt"},    {"-d/tmp/x", "-d/tmp/x"},
  };
  for (const auto& [member, staged] : cases) EXPECT_EQ(stagedPathOf(ArchiveTool::zip, member), staged) << member;
}

TEST(ArchiverMembersTest, AFileGoesInUnderTheSpellingOfTheMemberItReplaces) {
  const Args members = {"README.TXT", "docs/notes.txt", "a/x.txt", "b/x.txt"};
  EXPECT_EQ(memberNameFor(ArchiveTool::zip, members, "/t/readme.txt"), "README.TXT");
  // The file name longna~2.txt matches the short name the listing gives the second long member, so
  // that member's full spelling is reused.
  EXPECT_EQ(memberNameFor(ArchiveTool::zip, {"Long Name One.txt", "Long Name Two.txt"}, "/t/longna~2.txt"),
            "Long Name Two.txt");
  // Matched by its last path part, so the replacement keeps the member's folder "docs/".
  EXPECT_EQ(memberNameFor(ArchiveTool::zip, members, "/t/NOTES.TXT"), "docs/notes.txt");
  EXPECT_EQ(memberNameFor(ArchiveTool::zip, members, "/t/x.txt"), "x.txt");  // two such: a new member
  // With no member of that name, lzh takes the file's own long name.
  EXPECT_EQ(memberNameFor(ArchiveTool::lzh, members, "/t/My Long Name.txt"), "My Long Name.txt");
}

// --- The programs, run for real ----------------------------------------------------

Args packOption(const AdapterKind& k, char letter) {
  // LHarc options are bare letters ("u"); the other packers take a dash ("-u").
  return {k.tool == ArchiveTool::lzh ? std::string(1, letter) : std::string("-") + letter};
}
// Runs the real adapters inside the per-test folders AdapterFolders makes. Its helpers write files
// with chosen dates and read back what the adapters left behind.
class AdapterRunTest : public AdapterFolders {
 protected:
  AdapterRunTest() : AdapterFolders("adapters") {}

  // A year of 0 keeps the modification time the write gave. Any other year sets it to 15 June of
  // that year, 12:30.
  static void write(const fs::path& path, const std::string& bytes, int year = 0) {
    writeHostFile(path, bytes);
    if (year) setModified(path, year, 6, 15, 12, 30);
  }
  // Gives 0 when stat fails, so a missing file reads as time 0 rather than failing here.
  static time_t mtime(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  // Sorted, so the expected lists do not depend on directory order.
  static Args entries(const fs::path& dir) {
    Args names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the adapter under name in dir with standard input closed, as
  // the shell would after VELTRANO's translation; its exit code. A file
  // size limit (bytes) makes every write past it fail, as a full disk.
  static int run(const fs::path& dir, const std::string& name, const Args& args, rlim_t fileSizeLimit = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(0);
      if (fileSizeLimit) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      const int devnull = ::open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      // Standard error is dropped too, unless ADAPTER_DEBUG is set. In that case the adapter's
      // messages reach the test's own standard error.
      if (!getenv("ADAPTER_DEBUG")) dup2(devnull, 2);
      // 126 and 127 report a failed chdir or execv from the child itself, before any adapter ran.
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      const std::string path = adapterPath(name);
      argv.push_back(const_cast<char*>(path.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal gives 128 plus its number, so a crashed adapter never reads as exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // k's packer with the option of that letter on archive and the files,
  // run in dir; its exit code.
  static int pack(const AdapterKind& k, char letter, const fs::path& dir, const fs::path& archive, const Args& files,
                  rlim_t fileSizeLimit = 0) {
    // For zip and 'u' the words are: -u, the archive, then the files. For lzh they are: u, the
    // archive, then the files.
    return run(dir, k.pack, joinedWords(packOption(k, letter), joinedWords({archive.string()}, files)), fileSizeLimit);
  }
  // k's unpacker taking the members named (all when none) out of archive
  // into out, run in root; its exit code.
  int unpack(const AdapterKind& k, const fs::path& archive, const Args& names = {}, rlim_t fileSizeLimit = 0) const {
    // For lzh the words are: x, -c, the archive, out with a trailing slash, then the names. The
    // other kinds give their own extract words in place of "x -c".
    return run(root, k.unpack, joinedWords(k.extract, joinedWords({archive.string(), out.string() + "/"}, names)),
               fileSizeLimit);
  }
  // A folder empty again, for the next kind of archive.
  static void emptied(const fs::path& dir) {
    // Removes the folder and makes it again, so nothing from the last kind's run is left.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  static Args members(ArchiveTool tool, const fs::path& archive) {
    // A failed listing is recorded through EXPECT_TRUE but does not stop the test; whatever names
    // came back are still returned.
    bool ok = false;
    Args names = listMembers(tool, archive.string(), ok);
    EXPECT_TRUE(ok) << archive;
    return names;
  }
};

TEST_F(AdapterRunTest, FilesGoInAndComeOutByteForByteWithTheirDates) {
  const std::string binary = [] {
    std::string s;
    // 70000 bytes of non-text data, so the member is not a short text file.
    for (int i = 0; i < 70000; ++i) s += static_cast<char>((i * 31 + i / 7) & 0xFF);
    return s;
  }();
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    emptied(out);
    write(src / "DATA.BIN", binary, 2001);
    write(src / "notes.txt", "notes\r\n", 2002);
    const fs::path archive = root / k.archive();
    // The pack line names NOTES.TXT while the file on disk is notes.txt, so the packer has to find
    // the file without regard to case.
    ASSERT_EQ(pack(k, 'u', src, archive, {"DATA.BIN", "NOTES.TXT"}), 0);
    ASSERT_EQ(unpack(k, archive), 0);
    ASSERT_EQ(entries(out).size(), 2u);
    for (const std::string& name : entries(out)) {
      // The name that comes out may differ in case from the source. Lower-case data.bin maps back
      // to DATA.BIN, and any other name not found on disk maps to notes.txt.
      const fs::path original = fs::exists(src / name) ? src / name : src / (name == "data.bin" ? "DATA.BIN" : "notes.txt");
      EXPECT_EQ(readHostFile(out / name), readHostFile(original)) << name;
      // Within two seconds, since DOS packed times count seconds in steps of two.
      EXPECT_NEAR(static_cast<double>(mtime(out / name)), static_cast<double>(mtime(original)), 2.0) << name;
    }
    EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));  // no stage, no backup left
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, UpdatingFromAFileInAnotherCaseReplacesTheMember) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    write(src / "README.TXT", "old", 2001);
    ASSERT_EQ(pack(k, 'u', src, archive, {"README.TXT"}), 0);
    // The upper-case file is removed first, so only the lower-case spelling exists for the second
    // update. The archive must still end up with a single member.
    fs::remove(src / "README.TXT");
    write(src / "readme.txt", "new text", 2003);
    ASSERT_EQ(pack(k, 'u', src, archive, {"readme.txt"}), 0);
    const Args now = members(k.tool, archive);
    ASSERT_EQ(now.size(), 1u);
    // Out again over a file of another case, which keeps its spelling.
    write(out / "ReadMe.Txt", "mine", 2000);
    ASSERT_EQ(unpack(k, archive, {"README.TXT"}), 0);
    // The extracted data went into the existing ReadMe.Txt rather than into a second file beside
    // it.
    EXPECT_EQ(entries(out), (Args{"ReadMe.Txt"}));
    EXPECT_EQ(readHostFile(out / "ReadMe.Txt"), "new text");
    emptied(src);
    emptied(out);
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, LongNamesComeOutUnderTheirRealNamesAndGoBackAsTheSameMember) {
  // ARC holds 8.3 names only; the others keep long names.
  for (const AdapterKind& k : {adapterKinds[0], adapterKinds[1]}) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    write(src / "My Long Name.txt", "first", 2001);
    write(src / "docs" / "Read Me.txt", "in a folder", 2001);
    // Only the long-named file is packed; docs/Read Me.txt is written but never named.
    ASSERT_EQ(pack(k, 'u', src, archive, {"My Long Name.txt"}), 0);
    // Out by the short name the listing shows, into a temporary folder.
    ASSERT_EQ(unpack(k, archive, {"MYLONG~1.TXT"}), 0);
    ASSERT_EQ(entries(out), (Args{"My Long Name.txt"}));
    write(out / "My Long Name.txt", "edited", 2004);
    // Packed from root under a full path into out, the file must replace the one member rather
    // than add a second member with a path.
    ASSERT_EQ(pack(k, 'u', root, archive, {(out / "My Long Name.txt").string()}), 0);
    EXPECT_EQ(members(k.tool, archive), (Args{"My Long Name.txt"}));
    emptied(out);
    ASSERT_EQ(unpack(k, archive), 0);
    EXPECT_EQ(readHostFile(out / "My Long Name.txt"), "edited");
    emptied(out);
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, BackUpOutTakesOnlyNewerMembers) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    write(src / "OLD.TXT", "archived old", 2001);
    write(src / "NEW.TXT", "archived new", 2005);
    write(src / "MISSING.TXT", "only archived", 2003);
    ASSERT_EQ(pack(k, 'u', src, archive, {"OLD.TXT", "NEW.TXT", "MISSING.TXT"}), 0);
    write(out / "OLD.TXT", "disk is newer", 2003);
    write(out / "NEW.TXT", "disk is older", 2003);
    // LHarc has no option word for this. A line with no command letter means newer files only, as
    // the parse table above expects.
    const Args newer = k.tool == ArchiveTool::lzh ? Args{archive.string(), out.string() + "/"}
                                                  : Args{"-n", archive.string(), out.string() + "/"};
    ASSERT_EQ(run(root, k.unpack, newer), 0);
    // The disk copy of OLD.TXT is newer, so it stays. The archived NEW.TXT is newer than the disk
    // copy, so it replaces it, and MISSING.TXT is created.
    EXPECT_EQ(readHostFile(out / "OLD.TXT"), "disk is newer");
    EXPECT_EQ(readHostFile(out / "NEW.TXT"), "archived new");
    EXPECT_EQ(readHostFile(out / "MISSING.TXT"), "only archived");
    emptied(out);
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, MovingDeletesExactlyTheFilesTheArchiveNowLists) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    write(src / "A.TXT", "a");
    write(src / "makefile", "no dot");
    write(src / ".hidden", "hidden");
    // A folder, which "*.*" must neither pack nor delete.
    fs::create_directories(src / "SUB");
    // "*.*" as no shell expanded it: every plain file but hidden ones.
    ASSERT_EQ(pack(k, 'm', src, archive, {"*.*"}), 0);
    // A.TXT and makefile have been moved into the archive, so only the hidden file and the folder
    // remain.
    EXPECT_EQ(entries(src), (Args{".hidden", "SUB"}));
    EXPECT_EQ(members(k.tool, archive).size(), 2u);
    emptied(src);
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, DeletingFindsMembersByListedNameAndAnyCase) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) write(src / name, name);
    ASSERT_EQ(pack(k, 'u', src, archive, {"A.TXT", "B.TXT", "C.TXT"}), 0);
    // Run from root rather than src, so the names must be matched against the archive and not the
    // disk. Here "a.txt" removes the member A.TXT.
    ASSERT_EQ(pack(k, 'd', root, archive, {"a.txt", "C.TXT"}), 0);
    const Args left = members(k.tool, archive);
    ASSERT_EQ(left.size(), 1u);
    // The surviving member may be stored in lower case.
    EXPECT_TRUE(left[0] == "B.TXT" || left[0] == "b.txt") << left[0];
    EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, AListFileOfDosPathsAddsWithoutPaths) {
  write(root / "data" / "one.txt", "1");
  write(root / "data" / "two.txt", "2");
  // DOS paths separated by CRLF, on drive C:, which AdapterFolders maps to root. The members must
  // carry only the file names.
  write(root / "qzlist.dat", "C:\\DATA\\ONE.TXT\r\nC:\\DATA\\TWO.TXT\r\n");
  ASSERT_EQ(run(root, "pkzip", {"-a", (root / "l.zip").string(), "@" + (root / "qzlist.dat").string()}), 0);
  EXPECT_EQ(members(ArchiveTool::zip, root / "l.zip"), (Args{"one.txt", "two.txt"}));
}

TEST_F(AdapterRunTest, ADamagedArchiveChangesNothing) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    std::string big;
    // A long run of digit text, so the member's data makes up most of the archive.
    for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 104729);
    write(src / "BIG.TXT", big, 2001);
    ASSERT_EQ(pack(k, 'u', src, archive, {"BIG.TXT"}), 0);
    // Cut off in the member's data.
    fs::resize_file(archive, fs::file_size(archive) / 2);
    const std::string damaged = readHostFile(archive);
    write(out / "BIG.TXT", "the user's own file", 2000);
    // The failed extraction must leave the user's own file as it was.
    EXPECT_NE(unpack(k, archive), 0);
    EXPECT_EQ(readHostFile(out / "BIG.TXT"), "the user's own file");
    write(src / "MORE.TXT", "more");
    // The failed move must keep MORE.TXT on disk and leave the damaged archive byte for byte as it
    // was.
    EXPECT_NE(pack(k, 'm', src, archive, {"MORE.TXT"}), 0);
    EXPECT_TRUE(fs::exists(src / "MORE.TXT"));
    EXPECT_EQ(readHostFile(archive), damaged);
    EXPECT_EQ(entries(out), (Args{"BIG.TXT"}));
    // No stage or backup left in root after either failure.
    EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));
    fs::remove(archive);
  }
}

TEST_F(AdapterRunTest, AFullDiskLosesNoFile) {
  std::string big;
  for (int i = 0; i < 40000; ++i) big += std::to_string(i * 7919 % 104729);
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    write(src / "SMALL.TXT", "small", 2001);
    ASSERT_EQ(pack(k, 'u', src, archive, {"SMALL.TXT"}), 0);
    const std::string before = readHostFile(archive);
    write(src / "BIG.TXT", big, 2002);
    // With the 16384-byte file size limit, writes past it fail as on a full disk. The failed move
    // must keep BIG.TXT and the archive exactly as they were.
    EXPECT_NE(pack(k, 'm', src, archive, {"BIG.TXT"}, 16384), 0);
    EXPECT_EQ(readHostFile(src / "BIG.TXT"), big);
    EXPECT_EQ(readHostFile(archive), before);
    // Out again onto the full disk: the file on disk stays whole.
    write(out / "SMALL.TXT", big, 2000);
    // Packed again with no limit, so the archive now holds BIG.TXT for the extraction below.
    ASSERT_EQ(pack(k, 'u', src, archive, {"BIG.TXT"}), 0);
    write(out / "BIG.TXT", "the user's own", 2000);
    // The extraction runs under the same limit. The user's own BIG.TXT in out must come through
    // unchanged.
    EXPECT_NE(unpack(k, archive, {}, 16384), 0);
    EXPECT_EQ(readHostFile(out / "BIG.TXT"), "the user's own");
    EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));
    emptied(src);
    emptied(out);
    fs::remove(archive);
  }
}

}  // namespace
