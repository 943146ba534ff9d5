// Archive windows end to end: archives made by the real archivers, typed as
// a window's path, listed with their members' aliases, and left again by
// the parent line.
#include <gtest/gtest.h>

#include <string>

#include "support/archivers.h"
#include "support/veltranoe2e.h"

namespace {

class ArchiveWindows : public VeltranoE2e {};

TEST_F(ArchiveWindows, TypedOpenAndLeftByTheParentLine) {
  write("COMLIST.TXT", "sortorder=byname\r\n");
  write("docs/readme.txt", "readme");
  write("lower.txt", "low");
  write("Long Name.text", "long");
  ASSERT_TRUE(runInDirectory(drive, "zip -q PACK.ZIP docs/readme.txt lower.txt 'Long Name.text'"));
  ASSERT_TRUE(runInDirectory(drive, jlhaLine(2, "TWO.LZH lower.txt")));
  Pty pty = startVeltrano("PACK     ZIP");

  pty.type(keys::f(5));
  ASSERT_TRUE(pty.waitForText("Enter new path for left")) << pty.screenText();
  pty.type(std::string("\\pack.zip") + keys::enter);
  ASSERT_TRUE(pty.waitForText("C:\\PACK.ZIP")) << pty.screenText();
  EXPECT_GT(rowOf(pty, " README~1 TXT"), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " LONGNA~1 TEX"), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " LOWER    TXT"), 0) << pty.screenText();
  EXPECT_LT(rowOf(pty, " DOCS"), 0) << "the listing does not break the archive into directories";

  pty.type(keys::f(6));
  ASSERT_TRUE(pty.waitForText("Enter new path for right")) << pty.screenText();
  pty.type(std::string("two.lzh") + keys::enter);
  ASSERT_TRUE(pty.waitForText("C:\\TWO.LZH")) << pty.screenText();
  EXPECT_GT(rowOf(pty, " LOWER    TXT", 41), 0) << pty.screenText();

  // The parent line, first in the listing, goes back to the directory.
  pty.type(keys::f(4));
  ASSERT_TRUE(pty.waitForNoText("C:\\TWO.LZH")) << pty.screenText();
  EXPECT_GT(rowOf(pty, " TWO      LZH", 41), 0) << pty.screenText();
  EXPECT_TRUE(pty.contains("C:\\PACK.ZIP"));
  quit(pty);
}

}  // namespace
