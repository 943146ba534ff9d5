// The file transfer tests: drives C: and D: on two temporary directories and
// E: mapped onto C:'s directory again, a headless 25-row console, the record
// store in extended memory and both windows laid out as at start-up.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "drivefixture.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/arena.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "support/testdir.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace fs = std::filesystem;

class TransferTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    root = freshTestDirectory("xfer");
    fs::create_directory(root / "c");
    fs::create_directory(root / "d");
    mapDrivesFromC("C=" + (root / "c").string() + ";D=" + (root / "d").string() + ";E=" + (root / "c").string());
    unsetenv("VELTRANO_DOS_MEMORY_KB");
    arenaReset();
    resetProgramState();
    openExtendedStore();
    openWindowScreen(25);
    messages().clear();
    dialogHooks.messageAnswered = keepMessage;
  }

  void TearDown() override {
    closeStoreAndScreen();
    unsetenv("VELTRANO_DOS_MEMORY_KB");
    arenaReset();
    std::error_code ignored;
    fs::permissions(root / "d", fs::perms::owner_all, ignored);
    removeTestDirectory(root);
  }

  // Host file relative to the temporary root ("c/A.TXT").
  void write(const std::string& relative, const std::string& content) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << content;
  }
  std::string read(const std::string& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& relative) { return fs::exists(root / relative); }
  void stamp(const std::string& relative, int year, int month, int day, int hour, int minute) {
    setModified(root / relative, year, month, day, hour, minute);
  }

  // Bytes that differ from position to position, so that a copy restarted
  // or resumed at the wrong place shows.
  static std::string pattern(size_t size) {
    std::string s(size, 0);
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }

  static DosSearchRec find(const std::string& path) {
    DosSearchRec rec;
    if (dosFindFirst(path, 0x3F, rec) == dosOk) dosFindClose(rec);
    return rec;
  }

  static void type(const std::string& text) {
    std::vector<KeyCode> codes;
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    consoleScriptKeys(codes);
  }
  static void keys(const std::vector<KeyCode>& codes) { consoleScriptKeys(codes); }
  // Replaces an input box's text: the new text over the old, the rest deleted.
  static void replaceField(const std::string& text) {
    type(text);
    keys(std::vector<KeyCode>(63, keyDel));
    keys({keyEnter});
  }
  // The messages that waited for a key, as the message row showed them.
  // Tests script no key for them: a transfer looks for Esc between files,
  // which would take a key meant for its closing message, so the message
  // takes the Esc a dry script gives.
  static std::vector<std::string>& messages() {
    static std::vector<std::string> shown;
    return shown;
  }
  static void keepMessage() { messages().push_back(gridRowBytes(consoleGrid(), messageRow)); }
  // Nothing left of the scripted keys, and no read found the script empty.
  static bool allKeysUsed() { return !consoleKeyAvailable() && consoleStarvedReads() == 0; }
  // The same, but that every message shown took the dry script's Esc.
  static bool allKeysUsedButMessages() {
    return !consoleKeyAvailable() && consoleStarvedReads() == static_cast<int>(messages().size());
  }
  // The last message shown, trimmed of its blanks; "" for none.
  static std::string message() {
    if (messages().empty()) return "";
    const std::string& row = messages().back();
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1);
  }

  static std::string row(int r) { return gridRowBytes(consoleGrid(), r); }

  // Reads a path into a window and draws both windows as start-up does.
  static void show(const char* path, int window) {
    loadWindow(path, window, 0);
    refreshScreen(window, refreshDrawLeft | refreshDrawRight);
  }
  // Makes the window active with the bar on the entry of that name.
  static void barOn(int window, const std::string& name) {
    activeWindow = static_cast<int16_t>(window);
    windows[window].top = 0;
    backToActiveWindow(indexOf(window, name));
  }
  static int indexOf(int window, const std::string& name) { return windowIndexOf(window, name); }
  static void tag(int window, const std::string& name) {
    FileRecord r;
    const int i = indexOf(window, name);
    getRecord(window, i, r);
    r.tagged = 1;
    putRecord(window, i, r);
  }
  static std::vector<std::string> names(int window) { return windowNames(window); }

  // Runs body in a child process (for resource limits and system call
  // filters that must not reach the test program); its exit code.
  static int inChild(const std::function<int()>& body) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};
