// Directory commands on a real temporary directory mapped as drive C::
// making and removing subdirectories, renaming entries (also of a super
// directory), and the printed listing sent to a file printer.
#include "filecmds/dircmds.h"

#include <fstream>
#include <iterator>

#include "ui/keys.h"
#include "windowfixture.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

class DirCmds : public WindowTest {
 protected:
  fs::path printed;

  void SetUp() override {
    WindowTest::SetUp();
    resetTreeState();
    sortState.key = sortByName;
    printed = driveC.string() + "-prn.txt";
    setenv("VELTRANO_PRINTER", (">" + printed.string()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELTRANO_PRINTER");
    std::error_code ignored;
    fs::remove(printed, ignored);
    WindowTest::TearDown();
  }

  // Typed text for the input box, ended by Enter.
  static void answer(const std::string& text) {
    std::vector<KeyCode> codes(text.begin(), text.end());
    codes.push_back(keyEnter);
    consoleScriptKeys(codes);
  }

  bool isDir(const std::string& relative) const { return fs::is_directory(driveC / relative); }
  bool exists(const std::string& relative) const { return fs::exists(driveC / relative); }

  std::string printout() const {
    std::ifstream in(printed, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DirCmds, MakeDirectoryListsItAndInvalidatesTheTree) {
  makeDir("DOS");
  makeFile("DOS/A.TXT", 1);
  show("C:\\DOS");
  barOn("A.TXT");
  treeValid = 1;
  answer("new");
  makeDirectory();
  EXPECT_TRUE(isDir("DOS/new"));
  EXPECT_GE(indexOf(0, "NEW"), 0);
  EXPECT_EQ(treeValid, 0);
  EXPECT_EQ(activeRow(), 0) << "the window was read again";
  EXPECT_EQ(screen.winLeft, windows[0].left);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// A refused name shows the message and waits for a key; the window and
// the tree flag stay as they were.
TEST_F(DirCmds, MakeDirectoryRefusedWaitsForAKey) {
  makeDir("OLD");
  show("C:\\");
  barOn("OLD");
  const int row = activeRow();
  treeValid = 1;
  for (const char* name : {"OLD", ""}) {
    answer(name);
    consoleScriptKeys({'x'});
    makeDirectory();
    EXPECT_EQ(treeValid, 1) << name;
    EXPECT_EQ(activeRow(), row);
  }
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(DirCmds, MakeDirectoryEscMakesNothing) {
  show("C:\\");
  consoleScriptKeys({'X', keyEsc});
  makeDirectory();
  EXPECT_FALSE(exists("x"));
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(DirCmds, MakeDirectoryDoesNothingInSuperDirectoryOrArchive) {
  makeFile("DOS/A.TXT", 1);
  show("C:\\");
  windows[0].archiveType = 2;
  makeDirectory();
  windows[0].archiveType = 0;
  showSuperDirectory(0, 1, 0);
  makeDirectory();
  EXPECT_EQ(consoleStarvedReads(), 0) << "no name was asked for";
}

TEST_F(DirCmds, RemoveEmptyDirectoryAtOnce) {
  makeDir("A");
  makeDir("EMPTY");
  makeFile("Z.TXT", 1);
  show("C:\\");
  barOn("EMPTY");
  treeValid = 1;
  removeDirectory();
  EXPECT_FALSE(exists("EMPTY"));
  EXPECT_EQ(indexOf(0, "EMPTY"), -1);
  EXPECT_EQ(treeValid, 0);
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(consoleStarvedReads(), 0) << "no question before the removal";
}

// Refusals (not empty, the parent line) wait for a key after the message;
// a file under the bar is not touched and nothing is asked.
TEST_F(DirCmds, RemoveRefusalsAndFiles) {
  makeFile("FULL/INSIDE.TXT", 1);
  makeFile("FILE.TXT", 1);
  makeDir("DOS");
  show("C:\\DOS");
  barOn("<PARENT>");
  consoleScriptKeys({'x'});
  removeDirectory();
  EXPECT_TRUE(isDir("DOS"));
  EXPECT_EQ(consoleStarvedReads(), 0);

  show("C:\\");
  barOn("FULL");
  treeValid = 1;
  consoleScriptKeys({'x'});
  removeDirectory();
  EXPECT_TRUE(exists("FULL/INSIDE.TXT"));
  EXPECT_EQ(treeValid, 1);
  EXPECT_EQ(consoleStarvedReads(), 0);

  barOn("FILE.TXT");
  removeDirectory();
  EXPECT_TRUE(exists("FILE.TXT"));
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(DirCmds, RenamePutsTheBarOnTheNewName) {
  for (const char* name : {"B.TXT", "C.TXT", "D.TXT", "E.TXT"}) makeFile(name, 1);
  show("C:\\");
  barOn("B.TXT");
  answer("z.txt");
  renameEntry();
  EXPECT_TRUE(exists("z.txt"));
  EXPECT_FALSE(exists("B.TXT"));
  EXPECT_EQ(nameOf(0, currentIndex()), "Z.TXT");
  EXPECT_EQ(currentIndex(), windows[0].lastIndex);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// The name exists: DOS refuses, nothing is lost, and the bar returns to
// the entry under its old name.
TEST_F(DirCmds, RenamingADirectoryInvalidatesTheTree) {
  makeDir("OLD");
  makeFile("A.TXT", 1);
  show("C:\\");
  barOn("A.TXT");
  treeValid = 1;
  answer("B.TXT");
  renameEntry();
  EXPECT_EQ(treeValid, 1) << "a file is not in the tree";
  barOn("OLD");
  answer("NEW");
  renameEntry();
  EXPECT_TRUE(isDir("new"));
  EXPECT_EQ(treeValid, 0);
  EXPECT_EQ(nameOf(0, currentIndex()), "NEW");
}

TEST_F(DirCmds, RenameOntoAnExistingNameFails) {
  std::ofstream(driveC / "A.TXT") << "first";
  std::ofstream(driveC / "B.TXT") << "second";
  show("C:\\");
  barOn("B.TXT");
  answer("A.TXT");
  renameEntry();
  std::ifstream a(driveC / "A.TXT"), b(driveC / "B.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "first");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "second");
  EXPECT_EQ(nameOf(0, currentIndex()), "B.TXT");
}

TEST_F(DirCmds, RenameEscChangesNothing) {
  makeFile("A.TXT", 1);
  show("C:\\");
  barOn("A.TXT");
  const int row = activeRow();
  consoleScriptKeys({'Q', keyEsc});
  renameEntry();
  EXPECT_TRUE(exists("A.TXT"));
  EXPECT_EQ(activeRow(), row);
  EXPECT_EQ(screen.winLeft, windows[0].left);
}

// Renamed out of the file mask, the file leaves the window and the bar
// stays at the index it had.
TEST_F(DirCmds, RenameOutOfTheMaskKeepsTheIndex) {
  fileMask = "*.TXT";
  for (const char* name : {"A.TXT", "README.TXT", "Z.TXT"}) makeFile(name, 1);
  show("C:\\");
  barOn("README.TXT");
  const int index = currentIndex();
  answer("A.DOC");
  renameEntry();
  EXPECT_TRUE(exists("a.doc"));
  EXPECT_EQ(indexOf(0, "README.TXT"), -1);
  EXPECT_EQ(currentIndex(), index);
}

// A long host name shows as its alias; renamed (here into a subdirectory)
// under that same alias it keeps the long name.
TEST_F(DirCmds, RenameUnderItsOwnDosNameKeepsTheLongName) {
  makeFile("ab cd.txt", 1);
  makeDir("S");
  show("C:\\");
  std::string alias;
  for (const std::string& n : names(0))
    if (n.find('~') != std::string::npos) alias = n;
  ASSERT_EQ(alias.size(), 10u) << "an alias like ABCD~1.TXT";
  barOn(alias);
  answer("S\\" + alias);
  renameEntry();
  EXPECT_TRUE(exists("S/ab cd.txt"));
  EXPECT_FALSE(exists("ab cd.txt"));
}

// A super directory's file is renamed in its own directory, also far down
// the directory table.
TEST_F(DirCmds, RenameInSuperDirectoryUsesTheFilesDirectory) {
  for (int i = 1; i <= 14; ++i) makeDir("D" + std::to_string(100 + i));
  makeFile("D114/OLD.TXT", 1);
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  barOn("OLD.TXT");
  ASSERT_GE(record(0, currentIndex()).dirIndex, 13);
  answer("NEW.TXT");
  renameEntry();
  EXPECT_TRUE(exists("D114/new.txt"));
  EXPECT_FALSE(exists("D114/OLD.TXT"));
  EXPECT_EQ(nameOf(0, currentIndex()), "NEW.TXT");
}

TEST_F(DirCmds, PrintedListingLayout) {
  makeDir("DOS");
  makeFile("DOS/README.TXT", 1234, {1991, 3, 5, 14, 7});
  makeFile("DOS/BIG.DAT", 3000000, {2020, 12, 31, 23, 59});
  makeDir("DOS/SUB");
  show("C:\\DOS");
  printListing();
  EXPECT_EQ(printout(),
            " Files in directory C:\\DOS matching file mask *.*\n\n"
            " <PARENT>       <DIR>                 \n"
            " SUB            <DIR>                 \n"
            " BIG      DAT 3000000 123120 23:59a   \n"
            " README   TXT    1234 030591 14:07a   \n"
            "\n Directory size: 3001234\n\f");
}

TEST_F(DirCmds, PrintedSuperDirectoryNamesTheDriveAndMask) {
  fileMask = "*.TXT";
  makeFile("DOS/A.TXT", 7, {2001, 7, 4, 9, 5});
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  printListing();
  printListing();
  const std::string job = " Files on drive C matching file mask *.TXT\n\n"
                          " A        TXT       7 070401 09:05a   \n"
                          "\n Directory size:     7\n\f";
  EXPECT_EQ(printout(), job + job) << "each listing is one job, appended";
}

int diskErrors = 0;
void countDiskError(int, uint16_t) { ++diskErrors; }

TEST_F(DirCmds, PrinterThatCannotStartIsOneCriticalError) {
  setenv("VELTRANO_PRINTER", (">" + (driveC / "missing" / "prn.txt").string()).c_str(), 1);
  makeFile("A.TXT", 1);
  show("C:\\");
  diskErrors = 0;
  dosSetCriticalErrorHandler(countDiskError);
  printListing();
  dosSetCriticalErrorHandler(nullptr);
  EXPECT_EQ(diskErrors, 1);
  EXPECT_FALSE(exists("missing"));
}

}  // namespace
