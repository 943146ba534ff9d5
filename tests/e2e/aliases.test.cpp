// An alias belongs to the directory that made it: report_2024.txt is
// REPORT~1.TXT on the left, and so is report_2023.txt on the right. Every
// way a file goes from one to the other lands it on its own name there,
// leaves the other report alone and asks nothing; only a name the user
// types is looked up as DOS would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Aliases : public TwoDriveE2e {
 protected:
  // The two reports, the old one older, so that a back up by alias would
  // replace it; another file beside the new one, so that Tag All differs
  // from tagging one.
  void makeReports() {
    fs::remove_all(root / "c");
    fs::remove_all(root / "d");
    write("c/report_2024.txt", "new");
    write("c/other.txt", "other");
    write("d/report_2023.txt", "old");
    setModified(root / "d/report_2023.txt", 2023, 1, 1, 12, 0);
  }
};

enum class Selection { current, tagged, all, superDirectory };

struct Way {
  const char* name;
  std::string key;
  Selection selection;
  bool moves;
};

TEST_F(Aliases, EveryWayAFileGoesLandsOnItsOwnName) {
  const Way ways[] = {
      {"copy current", "c", Selection::current, false},
      {"copy tagged", "c", Selection::tagged, false},
      {"copy all", "c", Selection::all, false},
      {"move current", "m", Selection::current, true},
      {"move tagged", "m", Selection::tagged, true},
      {"move all", "m", Selection::all, true},
      {"back up current", keys::ctrl('b'), Selection::current, false},
      {"back up tagged", keys::ctrl('b'), Selection::tagged, false},
      {"back up all", keys::ctrl('b'), Selection::all, false},
      {"super directory copy", "c", Selection::superDirectory, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    makeReports();
    Pty pty = start();
    // Each window names its own report REPORT~1.TXT.
    ASSERT_GT(rowOf(pty, " REPORT~1 TXT", 41), 0) << pty.screenText();
    if (way.selection == Selection::superDirectory) {
      pty.type("s");
      ASSERT_TRUE(pty.waitForText("Display Super directory of which drive?")) << pty.screenText();
      pty.type("c");
      ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("*C:\\"); })) << pty.screenText();
    }
    const int report = rowOf(pty, " REPORT~1 TXT", 1);
    ASSERT_GT(report, 0) << pty.screenText();
    if (way.selection == Selection::tagged) {
      barTo(pty, report);
      pty.type(keys::f(9));
      pty.settle(100);
    } else if (way.selection == Selection::all) {
      pty.type("t");
      pty.settle(150);
    }
    barTo(pty, report);
    pty.type(way.key);
    const auto asked = [&] {
      return pty.contains("tagged files or Current file?") || pty.contains("files to") ||
             pty.contains("REPORT~1.TXT to");
    };
    ASSERT_TRUE(pty.waitUntil(asked)) << pty.screenText();
    if (pty.contains("tagged files or Current file?")) pty.type("t");
    ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("files to") || pty.contains("REPORT~1.TXT to"); }))
        << pty.screenText();
    pty.type(keys::enter);
    // The right window is read again and shows the new report beside the
    // old one, under the alias that directory gives it.
    ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " REPORT~2 TXT", 41) > 0; })) << pty.screenText();
    EXPECT_FALSE(pty.contains("Overwrite")) << pty.screenText();
    EXPECT_GT(rowOf(pty, " REPORT~1 TXT", 41), 0) << pty.screenText();
    EXPECT_EQ(read("d/report_2024.txt"), "new");
    EXPECT_EQ(read("d/report_2023.txt"), "old");
    EXPECT_EQ(fs::exists(root / "c/report_2024.txt"), !way.moves);
    quit(pty);
  }
}

// A name the user types is looked up in the destination as DOS would:
// typing the alias of the destination's report names that report, and the
// question says so.
TEST_F(Aliases, ATypedAliasIsAskedAbout) {
  write("c/summary.txt", "summary");
  write("d/report_2023.txt", "old");
  Pty pty = start();
  const int summary = rowOf(pty, " SUMMARY  TXT", 1);
  ASSERT_GT(summary, 0) << pty.screenText();
  barTo(pty, summary);
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy SUMMARY.TXT to")) << pty.screenText();
  pty.type("D:\\REPORT~1.TXT");
  for (int i = 0; i < 20; ++i) pty.type(keys::del);
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
  EXPECT_TRUE(pty.contains("D:\\REPORT~1.TXT")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Overwrite")) << pty.screenText();
  pty.settle(200);
  EXPECT_EQ(read("d/report_2023.txt"), "old");
  EXPECT_FALSE(fs::exists(root / "d/summary.txt"));
}

}  // namespace
