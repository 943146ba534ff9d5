// Tarballs end to end: src.tar.gz, shown under its alias, entered from the
// directory listing and listed with its members' aliases, sizes and total;
// Delete refused with its message and the archive left as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/archivers.h"
#include "support/veltranoe2e.h"

namespace {

class Tarballs : public VeltranoE2e {};

TEST_F(Tarballs, EnteredListedAndNotDeletedFrom) {
  write("COMLIST.TXT", "sortorder=byname\r\n");
  write("src/main.c", std::string(40000, 'c'));
  write("src/Read Me.text", "read me\n");
  write("src/docs/guide.txt", std::string(12000, 'g'));
  ASSERT_TRUE(runInDirectory(drive, "tar czf src.tar.gz src && rm -r src"));
  const std::string before = read("src.tar.gz");
  Pty pty = startVeltrano("SRCTAR~1 GZ");

  // The tarball is listed under its alias; the bar goes down to it from the
  // first row.
  const int row = rowOf(pty, " SRCTAR~1 GZ");
  ASSERT_GT(row, 0) << pty.screenText();
  for (int r = 4; r < row; ++r) pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return barOn(pty, row); })) << pty.screenText();
  pty.type(keys::f(4));
  ASSERT_TRUE(pty.waitForText("C:\\SRCTAR~1.GZ")) << pty.screenText();
  // Members inside a folder take aliases, as in a ZIP listing.
  EXPECT_GT(rowOf(pty, " MAIN~1   C", 41), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " README~1 TEX", 41), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " GUIDE~1  TXT", 41), 0) << pty.screenText();
  EXPECT_LT(rowOf(pty, " SRC", 41), 0) << "folders inside are no separate entries";
  EXPECT_LT(rowOf(pty, " DOCS", 41), 0) << "folders inside are no separate entries";
  EXPECT_NE(cells(pty, rowOf(pty, " MAIN~1   C", 41), 41, 38).find("40000"), std::string::npos) << pty.screenText();
  // The footer's total: 40000 + 12000 + 8 bytes.
  EXPECT_TRUE(pty.contains("dir:   50K")) << pty.screenText();

  pty.type(keys::down);
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("TAR and 7Z archives are read-only.")) << pty.screenText();
  pty.type("x");
  ASSERT_TRUE(pty.waitForNoText("TAR and 7Z archives are read-only.")) << pty.screenText();
  EXPECT_GT(rowOf(pty, " MAIN~1   C", 41), 0) << pty.screenText();
  quit(pty);
  EXPECT_EQ(read("src.tar.gz"), before);
}

}  // namespace
