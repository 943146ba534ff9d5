// Pastes end to end: VELTRANO turns on bracketed paste, and a paste is text
// for the prompt that is open, never keys for the windows: a pasted line
// end and command letters neither close the prompt nor tag or delete files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Pastes : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    write("A.TXT", "a");
    write("B.TXT", "b");
    write("COMLIST.TXT", "sortorder=byname\r\n");
  }
};

constexpr const char* pasted = "\x1b[200~C:\\\r\nTDy\x1b[201~";

TEST_F(Pastes, APasteIsTextForThePromptAndNothingInTheWindow) {
  Pty pty = startVeltrano("A        TXT");
  EXPECT_NE(pty.output().find("\x1b[?2004h"), std::string::npos) << "bracketed paste on";

  // In the window: no question, no tag, nothing deleted: the screen stays.
  pty.settle(200);
  const std::string before = pty.screenText();
  pty.type(pasted);
  pty.settle(300);
  EXPECT_EQ(pty.screenText(), before);
  EXPECT_TRUE(fs::exists(drive / "A.TXT"));
  EXPECT_TRUE(fs::exists(drive / "B.TXT"));

  // In the F5 prompt: the text without its line end, the prompt still open.
  pty.type(keys::f(5));
  ASSERT_TRUE(pty.waitForText("Enter new path for left")) << pty.screenText();
  pty.type(pasted);
  ASSERT_TRUE(pty.waitForText("C:\\TDy")) << pty.screenText();
  pty.settle(200);
  EXPECT_TRUE(pty.contains("Enter new path for left")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Enter new path")) << pty.screenText();
  pty.settle(200);
  EXPECT_TRUE(pty.contains("tag:    0K")) << pty.screenText();
  EXPECT_TRUE(fs::exists(drive / "A.TXT"));
  EXPECT_TRUE(fs::exists(drive / "B.TXT"));
  quit(pty);
  EXPECT_NE(pty.output().find("\x1b[?2004l"), std::string::npos) << "bracketed paste off again";
}

}  // namespace
