// Tarballs and 7z archives as windows: which names open as archives, the
// listing made from archives the real tools wrote, and the commands that
// are refused on them because nothing here changes or unpacks them, with
// recording programs in place of the archivers to show that none runs.
#include <algorithm>

#include "filecmds/archivers.h"
#include "filecmds/transfer.h"
#include "main/mainloop.h"
#include "programsonpath.h"
#include "support/archivers.h"
#include "transferfixture.h"
#include "windows/entering.h"

namespace {

class TarballWindow : public TransferTest {
 protected:
  fs::path bin, log;
  std::string savedPath;

  void SetUp() override {
    TransferTest::SetUp();
    bin = root / "bin";
    log = root / "calls.log";
    fs::create_directories(bin);
    for (const char* name : {"pkzip", "pkunzip", "lharc", "pack", "unpack", "edt", "lst"}) {
      std::ofstream script(bin / name);
      script << "#!/bin/sh\necho " << name << " \"$@\" >> '" << log.string() << "'\n";
      script.close();
      fs::permissions(bin / name, fs::perms::owner_all);
    }
    savedPath = useProgramsIn(bin);
    fs::create_directories(root / "c" / "qztemp");
    settings.tempdir = "C:\\QZTEMP\\";
    settings.editcmd = "edt";
    settings.listcmd = "lst ";
    sortState.key = sortByName;
    shown.clear();
    dialogHooks.messageAnswered = [] { shown.push_back(row(messageRow)); };

    write("c/src/ONE.TXT", "one\r\n");
    write("c/src/docs/readme.txt", "readme\n");
    write("c/src/Long File Name.text", "a long name\n");
    for (const char* name : {"ONE.TXT", "docs/readme.txt", "Long File Name.text"})
      stamp("c/src/" + std::string(name), 2022, 5, 6, 7, 8);
    ASSERT_TRUE(runInDirectory(root / "c" / "src",
                               "tar czf ../src.tar.gz ONE.TXT docs/readme.txt 'Long File Name.text' && "
                               "tar cJf ../data.tar.xz ONE.TXT && cp ../src.tar.gz ../x.tgz && "
                               "7z a -bd -bso0 ../pack.7z ONE.TXT && gzip -c ONE.TXT >../notes.gz"));
    write("c/fake.tgz", "no archive at all\n");
    write("c/a.txt", "plain\n");
    fs::remove_all(root / "c" / "src");
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    TransferTest::TearDown();
  }

  // The DOS path a host file of drive C: is listed under.
  std::string dosPath(const std::string& relative) {
    std::string path;
    EXPECT_EQ(dosFromHostPath((root / relative).string(), path), dosOk) << relative;
    return path;
  }
  static std::string dosName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
  std::string calls() {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The message lines answered so far, trimmed.
  static std::vector<std::string> messages() {
    std::vector<std::string> trimmed;
    for (std::string line : shown) {
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      trimmed.push_back(line);
    }
    return trimmed;
  }
  static inline std::vector<std::string> shown;
};

const std::string readOnly = "TAR and 7Z archives are read-only.  Press any key to continue.";
const std::string listedOnly = "TAR and 7Z archives can only be listed.  Press any key to continue.";

}  // namespace

TEST_F(TarballWindow, WhichNamesAreArchives) {
  const std::string tarGz = dosPath("c/src.tar.gz");
  const std::string tarXz = dosPath("c/data.tar.xz");
  EXPECT_NE(dosName(tarGz).find('~'), std::string::npos) << tarGz;
  struct Case {
    std::string name;
    int kind;
  } cases[] = {
      {tarGz, archiveTar},           {tarXz, archiveTar},         {"C:\\X.TGZ", archiveTar},
      {"C:\\PACK.7Z", archiveTar},   {"C:\\NEW.TAR", archiveTar}, {"C:\\NEW.TBZ", archiveTar},
      {"c:\\new.txz", archiveTar},   {"C:\\NEW.TAZ", archiveTar}, {"C:\\NOTES.GZ", archiveNone},
      {"C:\\MISSING.GZ", archiveNone}, {"C:\\A.ZIP", archiveZip},  {"C:\\A.TXT", archiveNone},
  };
  for (const Case& c : cases) EXPECT_EQ(archiveKindOf(c.name.c_str()), c.kind) << c.name;

  // A listing marks what opens as an archive by the same test.
  show("C:\\", 1);
  for (const auto& [name, opens] : {std::pair{dosName(tarGz), true}, std::pair{dosName(tarXz), true},
                                    std::pair{std::string("X.TGZ"), true}, std::pair{std::string("PACK.7Z"), true},
                                    std::pair{std::string("NOTES.GZ"), false}}) {
    FileRecord record;
    getRecord(1, indexOf(1, name), record);
    EXPECT_EQ(opensAsArchive(record), opens) << name;
  }
}

TEST_F(TarballWindow, EnteredListedAndLeftByTheParentLine) {
  const std::string tarGz = dosPath("c/src.tar.gz");
  show("C:\\", 1);
  barOn(1, dosName(tarGz));
  enterEntry(indexOf(1, dosName(tarGz)), keyF3);
  const WindowState& state = windows[0];
  EXPECT_EQ(std::string(state.path), tarGz);
  EXPECT_EQ(state.archiveType, archiveTar);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "LONGFI~1.TEX", "ONE.TXT", "README~1.TXT"}));
  EXPECT_EQ(state.dirBytes, 5 + 7 + 12);
  FileRecord one;
  getRecord(0, indexOf(0, "ONE.TXT"), one);
  EXPECT_EQ(int64_t{one.size}, 5);
  const DosSearchRec stamped = [&] {
    write("c/stamp.txt", "");
    stamp("c/stamp.txt", 2022, 5, 6, 7, 8);
    return find("C:\\STAMP.TXT");
  }();
  EXPECT_EQ(uint16_t{one.date}, stamped.date);
  EXPECT_EQ(uint16_t{one.time}, stamped.time);

  // The other types and a compressed file that holds no tarball.
  for (const auto& [path, members] :
       {std::pair{std::string("C:\\PACK.7Z"), std::vector<std::string>{"<PARENT>", "ONE.TXT"}},
        std::pair{dosPath("c/data.tar.xz"), std::vector<std::string>{"<PARENT>", "ONE.TXT"}}}) {
    loadWindow(path.c_str(), 0, 0);
    EXPECT_EQ(std::string(windows[0].path), path);
    EXPECT_EQ(names(0), members) << path;
  }
  write("c/plain.tar.gz", "");
  ASSERT_TRUE(runInDirectory(root / "c", "gzip -n -c a.txt >plain.tar.gz"));
  loadWindow(dosPath("c/plain.tar.gz").c_str(), 0, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "DATA"}));
  EXPECT_EQ(windows[0].dirBytes, 6);

  // What is no archive leaves the window as it was.
  loadWindow("C:\\FAKE.TGZ", 0, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "DATA"}));

  // X on the parent line still leaves the archive (for the window that
  // shows C:\ already).
  loadWindow(tarGz.c_str(), 0, 0);
  barOn(0, "<PARENT>");
  runCommandKey('X');
  EXPECT_EQ(activeWindow, 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(TarballWindow, ADamagedCopyListsTheMembersBeforeTheDamage) {
  // The members are stored, so a cut in the middle falls in the last one.
  write("c/big.bin", pattern(300000));
  write("c/small.txt", "small\n");
  ASSERT_TRUE(runInDirectory(root / "c", "tar cf cut.tar small.txt big.bin a.txt && truncate -s 100000 cut.tar"));
  loadWindow("C:\\CUT.TAR", 0, 0);
  EXPECT_EQ(windows[0].archiveType, archiveTar);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "BIG.BIN", "SMALL.TXT"}));
}

// Every command that would change such an archive, or take a member out,
// says why it does nothing; no archiver runs and the archive stays.
TEST_F(TarballWindow, CommandsThatWouldChangeOrUnpackItAreRefused) {
  const std::string tarGz = dosPath("c/src.tar.gz");
  const std::string before = read("c/src.tar.gz");
  struct Case {
    const char* what;
    KeyCode key;
    const char* bar;  // the entry under the bar in the archive's window
    std::string message;
  } cases[] = {
      {"Delete", 'D', "ONE.TXT", readOnly},
      {"Delete on the parent line", 'D', "<PARENT>", readOnly},
      {"Move out", 'M', "ONE.TXT", readOnly},
      {"Edit", 'E', "ONE.TXT", readOnly},
      {"Copy out", 'C', "ONE.TXT", listedOnly},
      {"Back up out", keyCtrlB, "ONE.TXT", listedOnly},
      {"List", 'L', "ONE.TXT", listedOnly},
      {"Run", 'X', "ONE.TXT", listedOnly},
      {"Application menu", 'A', "<PARENT>", listedOnly},
  };
  show("C:\\", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    loadWindow(tarGz.c_str(), 0, 0);
    barOn(0, c.bar);
    keys({'x'});  // the message
    runCommandKey(c.key);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(allKeysUsed());
    EXPECT_EQ(std::string(windows[0].path), tarGz);
  }
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(read("c/src.tar.gz"), before);
}

TEST_F(TarballWindow, CopyingIntoItOrConvertingItIsRefused) {
  const std::string tarGz = dosPath("c/src.tar.gz");
  const std::string before = read("c/src.tar.gz");
  // Copy from a directory into the archive the other window lists.
  show("C:\\", 0);
  show(tarGz.c_str(), 1);
  barOn(0, "A.TXT");
  keys({keyEnter, 'x'});  // the destination offered, the message
  runCommandKey('C');
  EXPECT_EQ(messages(), std::vector<std::string>{readOnly});
  // Copy from a ZIP listing (window 0 made one) into it, typed.
  shown.clear();
  std::snprintf(windows[0].path, sizeof windows[0].path, "C:\\DATA.ZIP");
  windows[0].archiveType = archiveZip;
  replaceField("C:\\X.TGZ");
  keys({'x'});
  runCommandKey('C');
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{readOnly});
  // Ctrl-K of a tarball, current or among the tagged files.
  shown.clear();
  barOn(0, "X.TGZ");
  keys({'x'});
  runCommandKey(keyCtrlK);
  tag(0, "A.TXT");
  tag(0, dosName(tarGz));
  barOn(0, "A.TXT");
  keys({'T', 'x'});  // Tagged, the message
  runCommandKey(keyCtrlK);
  EXPECT_EQ(messages(), (std::vector<std::string>{listedOnly, listedOnly}));
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(read("c/src.tar.gz"), before);
}
