// A fresh, empty host directory for the running test, named after the test
// and the process so that tests running side by side never share one: the
// host root of a test's drive; and the dates its files get. Header-only, for
// unit and end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

inline std::filesystem::path freshTestDirectory(const std::string& prefix) {
  std::string name = prefix + "-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // A parameterised test's name ends in "/N": one directory all the same,
  // so that removing it leaves nothing behind.
  for (char& c : name)
    if (c == '/') c = '-';
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  return dir;
}

// Stamps a host file with a local date and time, as DOS stamps its files.
inline void setModified(const std::filesystem::path& path, int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  utime(path.c_str(), &times);
}

// A host file's whole contents (empty when it cannot be read), and a host
// file written whole, its folders made as needed.
inline std::string readHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Stores value as a host file's DOS attributes, where other programs keep
// them (user.DOSATTRIB); false where the file system keeps no user
// extended attributes.
inline bool storeDosAttrib(const std::filesystem::path& path, std::string_view value) {
  return setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
}

// The stored values the large test directories cycle through: H, S, HS, A,
// nothing, HA and HSA.
inline constexpr const char* storedAttribCycle[] = {"0x2", "0x4", "0x6", "0x20", "0x0", "0x22", "0x26"};
