// Drives C: and D: mapped onto fresh temporary directories for the length
// of one test; C:\ is current.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos.h"

class TempDrives : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so pattern then names the new directory; a null
    // return ends the test before any drive is mapped.
    char pattern[] = "/tmp/h5drivesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directory(root / "c");
    std::filesystem::create_directory(root / "d");
    // With root at /tmp/h5drivesAbc123, map reads
    // "C=/tmp/h5drivesAbc123/c;D=/tmp/h5drivesAbc123/d".
    std::string map = "C=" + (root / "c").string() + ";D=" + (root / "d").string();
    // The map replaces any earlier value and is set before the drives are initialised.
    setenv("VELTRANO_DRIVES", map.c_str(), 1);
    dosInitDrives();
    ASSERT_EQ(dosSelectDrive(2), dosOk);
    ASSERT_EQ(dosChDir("C:\\"), dosOk);
  }
  void TearDown() override {
    std::error_code ignored;
    // The process leaves the tree before it is removed, so its working directory is never inside
    // what goes; errors in either step are ignored.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(root, ignored);
  }
  void makeDir(const std::string& relative) { std::filesystem::create_directories(root / relative); }
  std::string hostFile(const std::string& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeHostFile(const std::string& relative, const std::string& text) {
    // Creates or truncates the host file, then writes the text unchanged.
    std::ofstream(root / relative, std::ios::binary) << text;
  }

  std::filesystem::path root;
};
