// Archiver command lines and ZIP comments: the start of every archiver
// line by type, letter and configuration, and the comment written into a
// ZIP archive made by the real zip, including the files that must leave
// the archive as it was.
#include <sys/resource.h>

#include "config/settings.h"
#include "filecmds/archivers.h"
#include "support/testdir.h"
#include "transferfixture.h"

namespace {

TEST(ArchiverCommandLineTest, StartsByTypeDirectionAndLetter) {
  resetProgramState();
  struct Case {
    int type;
    ArchiverDirection direction;
    char letter;
    const char* start;
  };
  const Case cases[] = {
      {archiveArc, archiverExtract, 'x', "UNPACK -x "},  {archiveZip, archiverExtract, 'x', "PKUNZIP -x "},
      {archiveLzh, archiverExtract, 'x', "LHARC x -c "}, {archiveArc, archiverExtract, 'n', "UNPACK -n "},
      {archiveZip, archiverExtract, 'n', "PKUNZIP -n "}, {archiveLzh, archiverExtract, 'n', "LHARC "},
      {archiveArc, archiverAdd, 'u', "PACK -u "},        {archiveZip, archiverAdd, 'u', "PKZIP -u "},
      {archiveLzh, archiverAdd, 'u', "LHARC u "},        {archiveArc, archiverAdd, 'm', "PACK -m "},
      {archiveZip, archiverAdd, 'm', "PKZIP -m "},       {archiveLzh, archiverAdd, 'm', "LHARC m "},
      {archiveArc, archiverAdd, 'd', "PACK -d "},        {archiveZip, archiverAdd, 'd', "PKZIP -d "},
      {archiveLzh, archiverAdd, 'd', "LHARC d "},
  };
  for (const Case& c : cases) {
    // The buffer starts with text, so a builder that appended instead of replacing would fail.
    std::string buffer = "left over";
    buildArchiverCommand(buffer, c.type, c.direction, c.letter);
    EXPECT_EQ(buffer, c.start) << c.type << " " << c.letter;
  }
}

TEST(ArchiverCommandLineTest, ConfiguredProgramsKeepTheirBlankAndTheirCase) {
  resetProgramState();
  for (const char* line : {"arcext=PAK", "packcmd=pakprog", "unpackcmd=UNPAKPROG"}) parseSettingLine(line, settings);
  std::string buffer;
  buildArchiverCommand(buffer, archiveArc, archiverExtract, 'x');
  // The configured name stands as typed, case kept, and is followed by two blanks before the
  // switch.
  EXPECT_EQ(buffer, "UNPAKPROG  -x ");
  buildArchiverCommand(buffer, archiveArc, archiverAdd, 'u');
  EXPECT_EQ(buffer, "pakprog  -u ");
  EXPECT_EQ(archiveKindOf("C:\\DATA.PAK"), archiveArc);
  // Resetting again keeps the configured programs out of later tests.
  resetProgramState();
}

class ZipCommentTest : public TransferTest {
 protected:
  // A ZIP archive made by zip in C:\, with no comment.
  void makeZip(const std::string& name) {
    write("c/one.txt", "one\r\n");
    write("c/two.bin", pattern(3000));
    // zip runs in the host directory of C:, with its input from /dev/null so that it cannot wait
    // for a key.
    const std::string line = "cd '" + (root / "c").string() + "' && zip -q " + name + " one.txt two.bin </dev/null";
    ASSERT_EQ(std::system(line.c_str()), 0);
  }
  // The comment length and the comment at the end of the archive.
  std::pair<int, std::string> commentOf(const std::string& relative) {
    const std::string bytes = read(relative);
    // The last end-of-central-directory signature marks the fixed 22-byte record that ends a ZIP
    // archive.
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > bytes.size()) return {-1, ""};
    // Little-endian at offsets 20 and 21: bytes 0x0A and 0x00 give a length of 10.
    const int length = static_cast<uint8_t>(bytes[end + 20]) | static_cast<uint8_t>(bytes[end + 21]) << 8;
    // Everything after the record counts as the comment, so stray bytes beyond the stated length
    // also fail the comparison.
    return {length, bytes.substr(end + 22)};
  }
  bool zipTestsClean(const std::string& relative) {
    // unzip -tqq checks every member quietly; only a zero exit status counts as passing.
    return std::system(("unzip -tqq '" + (root / relative).string() + "' </dev/null >/dev/null 2>&1").c_str()) == 0;
  }
};

TEST_F(ZipCommentTest, TheCommentFileBecomesTheArchivesComment) {
  makeZip("new.zip");
  write("c/comment.txt", "Ten bytes!");
  addZipComment("C:\\NEW.ZIP", "C:\\COMMENT.TXT");
  EXPECT_EQ(commentOf("c/new.zip"), std::make_pair(10, std::string("Ten bytes!")));
  EXPECT_TRUE(zipTestsClean("c/new.zip"));

  // Written again, a shorter comment replaces it entirely.
  write("c/comment.txt", "");
  addZipComment("C:\\NEW.ZIP", "C:\\COMMENT.TXT");
  EXPECT_EQ(commentOf("c/new.zip"), std::make_pair(0, std::string()));
  EXPECT_TRUE(zipTestsClean("c/new.zip"));
}

TEST_F(ZipCommentTest, TheLongestCommentFitsAndOneByteMoreIsRefused) {
  makeZip("new.zip");
  // 65535 is the most that the record's 16-bit length field can hold.
  const std::string longest(65535, 'c');
  write("c/comment.txt", longest);
  addZipComment("C:\\NEW.ZIP", "C:\\COMMENT.TXT");
  EXPECT_EQ(commentOf("c/new.zip"), std::make_pair(65535, longest));

  makeZip("other.zip");
  const std::string before = read("c/other.zip");
  write("c/comment.txt", longest + "!");
  addZipComment("C:\\OTHER.ZIP", "C:\\COMMENT.TXT");
  EXPECT_EQ(read("c/other.zip"), before);
}

TEST_F(ZipCommentTest, ArchivesThatCannotTakeTheCommentStayAsTheyWere) {
  write("c/comment.txt", "comment");
  makeZip("good.zip");
  const std::string good = read("c/good.zip");
  // Not a ZIP archive; records out of order; cut short in the central
  // directory; sizes pointing past the end.
  std::string outOfOrder = good;
  // The first central directory header signature becomes a data descriptor signature, so the
  // records no longer follow the expected order.
  outOfOrder.replace(outOfOrder.find(std::string("PK\x01\x02", 4)), 4, std::string("PK\x07\x08", 4));
  std::string pastTheEnd = good;
  // Offsets 18 to 21 of the first local file header are its compressed size, set here to
  // 0x7FFFFFFF.
  pastTheEnd[18] = '\xFF';
  pastTheEnd[19] = '\xFF';
  pastTheEnd[20] = '\xFF';
  pastTheEnd[21] = '\x7F';
  const std::pair<const char*, std::string> cases[] = {
      {"c/plain.zip", "just text, no archive"},
      {"c/order.zip", outOfOrder},
      {"c/cut.zip", good.substr(0, good.size() - 30)},
      {"c/past.zip", pastTheEnd},
  };
  for (const auto& [file, bytes] : cases) {
    write(file, bytes);
    // Skipping "c/" turns "c/plain.zip" into "C:\plain.zip".
    std::string dos = "C:\\" + std::string(file + 2);
    addZipComment(dos, "C:\\COMMENT.TXT");
    EXPECT_EQ(read(file), bytes) << file;
  }
  // A comment file that is missing changes nothing either.
  addZipComment("C:\\GOOD.ZIP", "C:\\MISSING.TXT");
  EXPECT_EQ(read("c/good.zip"), good);
}

TEST_F(ZipCommentTest, AFullDiskLeavesAValidArchiveWithoutAComment) {
  makeZip("new.zip");
  const std::string before = read("c/new.zip");
  write("c/comment.txt", std::string(20000, 'x'));
  const int status = inChild([&] {
    // The file size limit, 100 bytes past the archive, is set only in a child process, so the
    // 20000-byte comment cannot be written and the test process keeps no limit.
    const rlimit limit{before.size() + 100, before.size() + 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    addZipComment("C:\\NEW.ZIP", "C:\\COMMENT.TXT");
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The archive is the same byte for byte and still passes unzip's test.
  EXPECT_EQ(read("c/new.zip"), before);
  EXPECT_TRUE(zipTestsClean("c/new.zip"));
}

}  // namespace
