// A file that goes away between the listing and the command: every command
// over tagged files fails for that one file alone, makes nothing under its
// name, and does the others.
#include <sys/xattr.h>

#include "filecmds/fileops.h"
#include "filecmds/transfer.h"
#include "transferfixture.h"

namespace {

class Vanished : public TransferTest {};

TEST_F(Vanished, AFileRemovedAfterTheListingFailsAloneAndTheOthersAreDone) {
  struct Case {
    const char* what;
    const char* other;  // the other window's directory, "" for none
    std::function<void()> run;
    // Where the two remaining files are afterwards, and whether they also
    // stay in C:\ (below the temporary root).
    const char* to;
    bool sourcesStay;
  } cases[] = {
      {"copy", "D:\\", [] { transferCommand(transferCopy); }, "d", true},
      {"back up", "D:\\", [] { transferCommand(transferBackUp); }, "d", true},
      {"move within the drive", "C:\\SUB", [] { transferCommand(transferMove); }, "c/sub", false},
      {"move to another drive", "D:\\", [] { transferCommand(transferMove); }, "d", false},
      {"delete", "", [] { fileOperationCommand('D'); }, "", false},
      {"hide", "", [] { fileOperationCommand(keyShiftF3); }, "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "c");
    fs::remove_all(root / "d");
    fs::create_directories(root / "c/sub");
    fs::create_directories(root / "d");
    write("c/a.txt", "a");
    write("c/b.txt", "b");
    write("c/c.txt", "c");
    if (*c.other) show(c.other, 1);
    show("C:\\", 0);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) tag(0, name);
    barOn(0, "A.TXT");
    fs::remove(root / "c/b.txt");
    // Tagged files, then the destination offered or the confirmation.
    keys({'T', *c.other ? static_cast<KeyCode>(keyEnter) : static_cast<KeyCode>('Y')});
    c.run();

    EXPECT_FALSE(exists("c/b.txt"));
    EXPECT_FALSE(exists("d/b.txt"));
    EXPECT_FALSE(exists("c/sub/b.txt"));
    for (const char* name : {"a.txt", "c.txt"}) {
      const std::string file = name;
      if (*c.to) {
        EXPECT_EQ(read(std::string(c.to) + "/" + file), file.substr(0, 1)) << file;
      }
      EXPECT_EQ(exists("c/" + file), c.sourcesStay) << file;
    }
    if (std::string(c.what) == "hide") {
      for (const char* path : {"C:\\A.TXT", "C:\\C.TXT"}) EXPECT_EQ(find(path).attrib & attrHidden, attrHidden);
    }
  }
}

}  // namespace
