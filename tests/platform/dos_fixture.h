// A scratch disk for the DOS file service tests: drives C: and D: mapped
// onto fresh temporary directories, the name tables and the drive table
// reset, and the critical-error hook counting its calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"

struct CriticalCall {
  int drive;
  uint16_t error;
};

class DosDisk : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Re-reads the environment and the host working directory.
  void remap(const std::string& drives, const std::string& labels = "");
  // Host path below the temporary folder ("c/DIR/x.txt").
  std::string host(const std::string& rel) const { return base + "/" + rel; }
  void makeFile(const std::string& rel, const std::string& content = "");
  void makeDir(const std::string& rel);
  std::string readHost(const std::string& rel) const;
  // Names a search returns, in order, as "NAME.EXT" (and the attribute
  // byte when withAttrib).
  std::vector<std::string> list(const std::string& pattern, uint8_t mask, bool withAttrib = false);
  std::vector<std::string> hostNames(const std::string& rel) const;

  std::string base;
  std::string savedCwd;
  static std::vector<CriticalCall> critical;
};
