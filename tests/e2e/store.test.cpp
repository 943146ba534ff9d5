// The record store's fatal ends in the real program: the message is left on
// the terminal's own screen, the terminal is restored, and the exit code
// says which transfer failed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class StoreEnd : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    drive = root / "c";
    makeDir("c/qztemp");
    write("c/comlist.txt", "memory=EXPANDED\r\n");
  }

  Pty run(std::vector<std::string> env) { return spawnVeltrano({}, std::move(env)); }

  static void expectRestored(const Pty& pty) {
    EXPECT_FALSE(pty.altScreen());
    EXPECT_TRUE(pty.cursorVisible());
    EXPECT_TRUE(pty.termiosSane());
  }
};

TEST_F(StoreEnd, ExpandedMemoryThatWillNotBeReleasedEndsWith10) {
  Pty pty = run({"VELTRANO_EMS_RELEASE_FAILS=5"});
  ASSERT_TRUE(pty.waitForText("UnTagAll")) << pty.screenText();
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 10);
  EXPECT_TRUE(pty.contains("Deallocation of EXPANDED memory failed.")) << pty.screenText();
  expectRestored(pty);
}

TEST_F(StoreEnd, FourFailedReleasesStillQuitNormally) {
  Pty pty = run({"VELTRANO_EMS_RELEASE_FAILS=4"});
  ASSERT_TRUE(pty.waitForText("UnTagAll")) << pty.screenText();
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 0);
  EXPECT_FALSE(pty.contains("Deallocation")) << pty.screenText();
}

// The first listing is written before anything is read back, so a driver
// that stops moving at once fails a write.
TEST_F(StoreEnd, AFailedExpandedWriteEndsWith19) {
  Pty pty = run({"VELTRANO_EMS_MOVE_FAILS_AFTER=0"});
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 19);
  EXPECT_TRUE(pty.contains("Error writing to EXPANDED memory.")) << pty.screenText();
  expectRestored(pty);
}

// Enough moves for the listing of C:\ (<DRIVES>, COMLIST.TXT and QZTEMP)
// to be written, then the first fetch, for sorting, fails.
TEST_F(StoreEnd, AFailedExpandedReadEndsWith18) {
  Pty pty = run({"VELTRANO_EMS_MOVE_FAILS_AFTER=3"});
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 18);
  EXPECT_TRUE(pty.contains("Error reading from EXPANDED memory.")) << pty.screenText();
  expectRestored(pty);
}

}  // namespace
