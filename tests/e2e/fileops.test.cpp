// Delete, attribute and directory commands end to end: VELTRANO in a
// pseudo-terminal over a temporary drive C:, the questions as the user
// sees them, the progress line, the bar after a rename, and a tagged delete
// in the super directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

// Drives VELTRANO's delete, protect, rename, subdirectory and print commands through a
// pseudo-terminal over a temporary drive C:. Each test makes files on the host, types keys, waits
// on the screen until the command shows its result, and then checks the host filesystem. The
// fixture's COMLIST.TXT sorts by name, so rows come in a fixed order that moveTo and the expected
// row numbers rely on. start passes its argument on as VELTRANO_PRINTER, and every test ends with
// quit.
class FileCommands : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    // COMLIST.TXT is itself a file on C:, so it shows in the listing and counts among all-tagged
    // files.
    write("COMLIST.TXT", "sortorder=byname\r\n");
  }

  // Every file holds the four bytes "data", the size 4 that the printed listing is expected to
  // show.
  void makeFile(const std::string& relative) { write(relative, "data"); }

  Pty start(const std::string& printer = "") {
    // AltPPrintsTheListing passes ">" and a host path here, then reads the printed listing from
    // that file.
    return startVeltrano("<DRIVES>", {}, {"VELTRANO_PRINTER=" + printer});
  }

  // Moves the bar down from the first row to the named entry.
  static void moveTo(Pty& pty, const std::string& start) {
    const int row = rowOf(pty, start);
    ASSERT_GT(row, 0) << start << "\n" << pty.screenText();
    // This assumes the bar starts on row 4, the first listing row: an entry on row 6 takes two
    // Down presses.
    for (int r = 4; r < row; ++r) pty.type(keys::down);
    // Keys are handled asynchronously, so the test waits until the bar is actually drawn on that
    // row.
    ASSERT_TRUE(pty.waitUntil([&] { return barOn(pty, row); })) << pty.screenText();
  }
};

TEST_F(FileCommands, DeleteAsksWithThePathAndShowsProgress) {
  makeFile("A.TXT");
  makeFile("B.TXT");
  Pty pty = start();
  moveTo(pty, " A        TXT");
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete file")) << pty.screenText();
  EXPECT_TRUE(pty.contains("C:\\A.TXT?"));
  pty.type("y");
  // The question must be gone and the row must be gone too; checking only one of them could pass
  // before the listing is redrawn.
  ASSERT_TRUE(pty.waitUntil([&] { return !pty.contains("Delete file") && rowOf(pty, " A        TXT") < 0; }))
      << pty.screenText();
  EXPECT_FALSE(fs::exists(drive / "A.TXT"));
  EXPECT_TRUE(fs::exists(drive / "B.TXT"));
  quit(pty);
}

// Many tagged files (the command list among them) take long enough for the progress line to reach the
// terminal while they are deleted.
TEST_F(FileCommands, ProgressLineDuringALongDelete) {
  // This makes F1000 to F2499, 1500 files. With COMLIST.TXT that is 1501 tagged files, the count
  // the question must show.
  for (int i = 0; i < 1500; ++i) makeFile("F" + std::to_string(1000 + i) + ".TXT");
  Pty pty = start();
  pty.type("t");
  pty.type(keys::end);
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete 1501 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Delete 1501 files from")) << pty.screenText();
  // Only output produced after the confirmation is searched, so the question itself cannot match
  // below.
  const size_t before = pty.output().size();
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " F") < 0 && !pty.contains("Delete 1501"); }, 20000))
      << pty.screenText();
  // Frames reach the terminal at most once a tick, so the progress line
  // names whichever file was being deleted then.
  const std::string frames = pty.output().substr(before);
  EXPECT_NE(frames.find("Deleting"), std::string::npos);
  // Any name from the created range passes, since the named file depends on timing.
  EXPECT_TRUE(std::regex_search(frames, std::regex(R"(C:\\F[12][0-9]{3}\.TXT)"))) << frames;
  EXPECT_FALSE(fs::exists(drive / "F2499.TXT"));
  quit(pty);
}

TEST_F(FileCommands, TaggedOrCurrentThenProtect) {
  makeFile("A.TXT");
  makeFile("B.TXT");
  Pty pty = start();
  moveTo(pty, " A        TXT");
  pty.type(keys::f(9));
  pty.type(keys::down);
  pty.type(keys::f(9));
  pty.type(keys::shiftF(5));
  ASSERT_TRUE(pty.waitForText("Protect 2 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Protect 2 files from")) << pty.screenText();
  EXPECT_TRUE(pty.contains("C:\\?"));
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] {
    const int a = rowOf(pty, " A        TXT"), b = rowOf(pty, " B        TXT");
    // Both rows must show "aR" at columns 35 and 36 before the host is checked.
    return a > 0 && b > 0 && cells(pty, a, 35, 2) == "aR" && cells(pty, b, 35, 2) == "aR";
  })) << pty.screenText();
  // On the host, protection shows as the owner write bit being cleared.
  EXPECT_EQ(fs::status(drive / "A.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  quit(pty);
}

TEST_F(FileCommands, SuperDirectoryTaggedDelete) {
  makeFile("DOS/X.TXT");
  makeFile("UTIL/Y.TXT");
  makeFile("UTIL/Z.TXT");
  Pty pty = start();
  pty.type("s");
  ASSERT_TRUE(pty.waitForText("Display Super directory of which drive?")) << pty.screenText();
  pty.type("c");
  // The super directory lists files from every directory of the drive, and X.TXT comes first on
  // row 5.
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " X        TXT") == 5; })) << pty.screenText();
  pty.type(keys::down);
  pty.type(keys::f(10));
  pty.type(keys::f(10));
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete 2 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Delete 2 files from")) << pty.screenText();
  // In the super directory the confirmation names SuperDir rather than a path.
  EXPECT_TRUE(pty.contains("SuperDir?"));
  pty.type("y");
  // After the delete, Z.TXT moves up into row 5, which X.TXT held.
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " X        TXT") < 0 && rowOf(pty, " Z        TXT") == 5; }))
      << pty.screenText();
  EXPECT_FALSE(fs::exists(drive / "DOS/X.TXT"));
  EXPECT_FALSE(fs::exists(drive / "UTIL/Y.TXT"));
  EXPECT_TRUE(fs::exists(drive / "UTIL/Z.TXT"));
  quit(pty);
}

TEST_F(FileCommands, RenameMovesTheBarToTheNewName) {
  for (const char* name : {"B.TXT", "C.TXT", "D.TXT"}) makeFile(name);
  Pty pty = start();
  moveTo(pty, " B        TXT");
  pty.type(keys::ctrl('n'));
  ASSERT_TRUE(pty.waitForText("New name for C:\\B.TXT:")) << pty.screenText();
  pty.type("Z.TXT");
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] {
    const int z = rowOf(pty, " Z        TXT");
    // The renamed file sorts after D.TXT, and the bar has to be on its new row.
    return z > 0 && barOn(pty, z);
  })) << pty.screenText();
  EXPECT_LT(rowOf(pty, " B        TXT"), 0);
  quit(pty);
}

TEST_F(FileCommands, MakeAndRemoveDirectories) {
  makeFile("FULL/INSIDE.TXT");
  Pty pty = start();
  pty.type(keys::ins);
  ASSERT_TRUE(pty.waitForText("New subdirectory for -C:\\ :")) << pty.screenText();
  pty.type("NEWDIR");
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " NEWDIR") > 0; })) << pty.screenText();
  // The directory made through VELTRANO is found on the host under a lower-case name.
  EXPECT_TRUE(fs::is_directory(drive / "newdir"));

  moveTo(pty, " FULL");
  pty.type(keys::del);
  // A non-empty directory is refused and its file stays in place.
  ASSERT_TRUE(pty.waitForText("Unable to delete subdirectory. Press a key to continue.")) << pty.screenText();
  pty.type(" ");
  ASSERT_TRUE(pty.waitForNoText("Unable to delete subdirectory.")) << pty.screenText();
  EXPECT_TRUE(fs::exists(drive / "FULL/INSIDE.TXT"));

  // Home puts the bar back on the first row, which moveTo requires.
  pty.type(keys::home);
  moveTo(pty, " NEWDIR");
  pty.type(keys::del);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " NEWDIR") < 0; })) << pty.screenText();
  EXPECT_FALSE(fs::exists(drive / "newdir"));
  quit(pty);
}

TEST_F(FileCommands, AltPPrintsTheListing) {
  makeFile("A.TXT");
  const fs::path printed = drive.string() + "-prn.txt";
  // A listing left over from an earlier run could otherwise satisfy the wait below.
  fs::remove(printed);
  Pty pty = start(">" + printed.string());
  // Printing leaves the screen as it was; the bar moved after it brings
  // output to wait on.
  pty.type(keys::alt('p'));
  pty.type(keys::down);
  auto text = [&] {
    std::ifstream in(printed, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A form feed ends the printed listing, so it marks the point where the file is complete.
  ASSERT_TRUE(pty.waitUntil([&] { return text().find('\f') != std::string::npos; })) << text();
  const std::string listing = text();
  // The 48 characters are the header line plus a blank line; the doubled backslash counts as one
  // character.
  EXPECT_EQ(listing.substr(0, 48), " Files in directory C:\\ matching file mask *.*\n\n");
  EXPECT_NE(listing.find("\n A        TXT       4 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n Directory size:    "), std::string::npos) << listing;
  fs::remove(printed);
  quit(pty);
}

}  // namespace
