// The fixture the end-to-end tests of VELTRANO share: a fresh host directory
// holding the drives, the program started over them in a pseudo-terminal,
// and the screen readings and key sequences the tests repeat.
//
//   class Copying : public VeltranoE2e {};
//   TEST_F(Copying, Something) {
//     write("A.TXT", "data");                 // drive C: is root unless moved
//     Pty pty = startVeltrano("A        TXT");
//     EXPECT_GT(rowOf(pty, " A        TXT"), 0);
//     quit(pty);
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pty.h"

class VeltranoE2e : public ::testing::Test {
 protected:
  // The test's own host directory, and drive C:'s (the program's working
  // directory and HOME too): root itself unless a fixture's SetUp moves it.
  std::filesystem::path root;
  std::filesystem::path drive;
  // Drives beyond C:, as they follow it in VELTRANO_DRIVES (";D=/host/d").
  std::string otherDrives;

  void SetUp() override;
  void TearDown() override;
  // Drives C: and D: on the folders c and d, E: on root itself, with a
  // command list on E: that sorts by name and shows C:\ left, D:\ right
  // (settings appended as CR LF lines).
  void useTwoDriveWindows(const std::string& moreSettings = "");

  // Host files and directories by a path relative to root (or a whole one),
  // their parents made as needed.
  void write(const std::filesystem::path& path, const std::string& content) const;
  std::string read(const std::filesystem::path& path) const;
  void makeDir(const std::filesystem::path& path) const;
  // write, and the file made executable: a shell script the program runs.
  void writeScript(const std::filesystem::path& path, const std::string& text) const;

  // VELTRANO with the given arguments over the drives, env's NAME=value
  // entries added to the terminal's.
  Pty spawnVeltrano(std::vector<std::string> args = {}, std::vector<std::string> env = {}, int rows = 25) const;
  // The same, waiting for the first whole screen: the text shown and both
  // windows' footers, which are drawn last.
  Pty startVeltrano(const std::string& shown, std::vector<std::string> args = {}, std::vector<std::string> env = {},
                    int rows = 25) const;

  // A form program of the build ("qzinst", "qzmenu") with the given
  // arguments over drive C:, its working directory (and the drives beyond
  // it), waiting until ready shows.
  Pty startFormProgram(const char* program, std::vector<std::string> args, int rows, const std::string& ready) const;
  // key ends a form program: it exits with status 0 and the terminal
  // restored.
  static void finish(Pty& pty, const std::string& key);

  // The text of cells [col, col + length) of a row, as UTF-8.
  static std::string cells(const Pty& pty, int row, int col, int length);
  // The window's list row whose text from col starts with start, or -1.
  static int rowOf(const Pty& pty, const std::string& start, int col = 1);
  // The bar is on that list row of the window whose frame is at col.
  static bool barOn(const Pty& pty, int row, int col = 1);
  // Q answered yes, and the program gone.
  static void quit(Pty& pty);
  // Answers the destination question with text (typed over the offer).
  static void destination(Pty& pty, const std::string& prompt, const std::string& text = "");
  // C on the count tagged files, to text.
  static void copyTagged(Pty& pty, int count, const std::string& text);
};

// Drives C: and D: in the left and right windows (useTwoDriveWindows),
// the command list lying on drive E:, outside them.
class TwoDriveE2e : public VeltranoE2e {
 protected:
  void SetUp() override;
  Pty start() const { return startVeltrano("", {"E:\\COMLIST.TXT"}); }
  // Puts the bar on a row of the left window with a click.
  static void barTo(Pty& pty, int row);
};

// Programs VELTRANO runs that record what they received: drive C: on the
// folder c with its temporary directory qztemp, the recorders in bin
// (which the test puts on the PATH), the log beside the drive.
class RecordingE2e : public VeltranoE2e {
 protected:
  std::filesystem::path bin, log;

  void SetUp() override;
  // A program at path that appends to the log "NAME cwd=DIR", then "[ARG]"
  // for each argument, and "list:" and the file's lines after an argument
  // that names a list file (@ and a host path).
  void writeRecorder(const std::filesystem::path& path, const std::string& name) const;
  std::string logText() const { return read(log); }
};
