/*
 * A gtest fixture that runs the programs end to end in a fresh directory for each test. SetUp
 * makes root and points drive at it. RecordingE2e and useTwoDriveWindows move drive into
 * subfolders, and spawnVeltrano and startFormProgram map drive C (plus otherDrives) and HOME onto
 * it, so those changes must come before spawning. The helpers type keys and wait for screen text,
 * turning each timeout into a test failure that prints the screen; TearDown removes root.
 */
#include "support/veltranoe2e.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "support/testdir.h"

namespace fs = std::filesystem;

void VeltranoE2e::SetUp() {
  const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
  root = freshTestDirectory("e2e-" + suite);
  // drive starts as root; subclasses and useTwoDriveWindows later move it to root/c.
  drive = root;
}

void VeltranoE2e::TearDown() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void VeltranoE2e::write(const fs::path& path, const std::string& content) const {
  fs::create_directories((root / path).parent_path());
  std::ofstream(root / path, std::ios::binary) << content;
}

std::string VeltranoE2e::read(const fs::path& path) const {
  std::ifstream in(root / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void VeltranoE2e::makeDir(const fs::path& path) const { fs::create_directories(root / path); }

void VeltranoE2e::writeScript(const fs::path& path, const std::string& text) const {
  write(path, text);
  fs::permissions(root / path, fs::perms::owner_all);
}

// HOME and VELTRANO_DRIVES come after the caller's env, and Pty::spawn applies entries in order,
// so they replace any the caller gave.
Pty VeltranoE2e::spawnVeltrano(std::vector<std::string> args, std::vector<std::string> env, int rows) const {
  args.insert(args.begin(), VELTRANO_BUILD_DIR "/veltrano");
  env.push_back("HOME=" + drive.string());
  env.push_back("VELTRANO_DRIVES=C=" + drive.string() + otherDrives);
  return Pty::spawn(args, {.rows = rows, .cols = 80, .env = env, .cwd = drive.string()});
}

Pty VeltranoE2e::startVeltrano(const std::string& shown, std::vector<std::string> args, std::vector<std::string> env,
                               int rows) const {
  Pty pty = spawnVeltrano(std::move(args), std::move(env), rows);
  // EXPECT rather than ASSERT, so the Pty is returned either way and a failure prints the screen.
  // The last row must show " dir:" at columns 1 and 41 before the program counts as started.
  EXPECT_TRUE(pty.waitUntil([&] {
    return pty.contains(shown) && cells(pty, rows - 1, 1, 5) == " dir:" && cells(pty, rows - 1, 41, 5) == " dir:";
  })) << pty.screenText();
  return pty;
}

Pty VeltranoE2e::startFormProgram(const char* program, std::vector<std::string> args, int rows,
                                  const std::string& ready) const {
  args.insert(args.begin(), std::string(VELTRANO_BUILD_DIR "/") + program);
  Pty pty = Pty::spawn(args, {.rows = rows,
                              .cols = 80,
                              .env = {"HOME=" + drive.string(), "VELTRANO_DRIVES=C=" + drive.string() + otherDrives},
                              .cwd = drive.string()});
  EXPECT_TRUE(pty.waitForText(ready)) << pty.screenText();
  return pty;
}

void VeltranoE2e::finish(Pty& pty, const std::string& key) {
  pty.type(key);
  // ASSERT in a void helper only leaves finish; the remaining checks are skipped when the program
  // did not exit.
  ASSERT_TRUE(pty.waitForExit()) << pty.screenText();
  EXPECT_EQ(pty.exitStatus(), 0);
  expectRestored(pty);
}

// Counts cells, not bytes, so a non-ASCII character in range takes one place.
std::string VeltranoE2e::cells(const Pty& pty, int row, int col, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text += pty.cellAt(row, c).text;
  return text;
}

// Only rows 4 to 23 are searched; returns -1 when none of them starts with start at col.
int VeltranoE2e::rowOf(const Pty& pty, const std::string& start, int col) {
  for (int row = 4; row <= 23; ++row)
    if (cells(pty, row, col, static_cast<int>(start.size())) == start) return row;
  return -1;
}

// Looks at col + 1 and takes the bar as there when that cell's attribute is 0x0E, which is
// background 0 and foreground 14 by ScreenCell::attr.
bool VeltranoE2e::barOn(const Pty& pty, int row, int col) { return pty.cellAt(row, col + 1).attr() == 0x0E; }

void VeltranoE2e::quit(Pty& pty) {
  pty.type("q");
  // Waits for the question before answering, so "y" arrives while the question is shown.
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  EXPECT_TRUE(pty.waitForExit());
}

void RecordingE2e::SetUp() {
  VeltranoE2e::SetUp();
  // drive moves to root/c after the base SetUp; bin and log stay in root, outside the drive.
  drive = root / "c";
  bin = root / "bin";
  log = root / "log";
  // Created before any spawn, under root.
  makeDir("c/qztemp");
}

void RecordingE2e::writeRecorder(const fs::path& path, const std::string& name) const {
  // The script appends to log its name, its working folder and each argument in brackets; an
  // argument starting "@/" also logs "list:" and the named file's contents. log sits in single
  // quotes, so its path must hold none.
  writeScript(path, "#!/bin/sh\n{ echo \"" + name + " cwd=$(pwd)\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\";"
                    " case \"$a\" in @/*) echo 'list:'; cat \"${a#@}\";; esac; done; } >> '" +
                        log.string() + "'\n");
}

void VeltranoE2e::destination(Pty& pty, const std::string& prompt, const std::string& text) {
  ASSERT_TRUE(pty.waitForText(prompt)) << pty.screenText();
  // Non-empty text gets a trailing space before Enter; empty text just accepts the prompt.
  if (!text.empty()) pty.type(text + " ");
  pty.type(keys::enter);
}

void VeltranoE2e::copyTagged(Pty& pty, int count, const std::string& text) {
  const std::string n = std::to_string(count);
  pty.type("c");
  // count must match the number of tagged files, or the wait for this exact question times out.
  ASSERT_TRUE(pty.waitForText("Copy " + n + " tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  destination(pty, "Copy " + n + " files to", text);
}

void VeltranoE2e::useTwoDriveWindows(const std::string& moreSettings) {
  drive = root / "c";
  // C is root/c, D is root/d and E is root itself, all appended after C's entry with semicolons.
  otherDrives = ";D=" + (root / "d").string() + ";E=" + root.string();
  makeDir("c");
  makeDir("d");
  // Written into root with CRLF line ends; moreSettings is appended as given, so it needs its own.
  write("COMLIST.TXT", "sortorder=byname\r\nleftdir=C:\\\r\nrightdir=D:\\\r\n" + moreSettings);
}

void TwoDriveE2e::SetUp() {
  VeltranoE2e::SetUp();
  // The base SetUp must run first, so root exists for the folders and the settings file.
  useTwoDriveWindows();
}

void TwoDriveE2e::barTo(Pty& pty, int row) {
  pty.type(keys::click(row, 10));
  // A click shows no text to wait for, so output is read for 150 ms instead.
  pty.settle(150);
}
