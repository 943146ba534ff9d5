// The printer stream: a file or a command standing for PRN, and the
// critical error when it cannot print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/printer.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::pair<int, uint16_t>> raised;
void captureCritical(int drive, uint16_t error) { raised.emplace_back(drive, error); }

class Printer : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("h4prn-" + std::to_string(getpid()));
    fs::create_directories(dir);
    raised.clear();
    dosSetCriticalErrorHandler(captureCritical);
  }
  void TearDown() override {
    printerClose();
    dosSetCriticalErrorHandler(nullptr);
    unsetenv("VELTRANO_PRINTER");
    fs::remove_all(dir);
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static uint16_t print(const std::string& text) {
    return printerWrite(text.data(), static_cast<uint32_t>(text.size()));
  }
};

TEST_F(Printer, FileTargetAppendsEachJob) {
  fs::path out = dir / "prn.txt";
  setenv("VELTRANO_PRINTER", (">" + out.string()).c_str(), 1);
  EXPECT_EQ(print("Files in directory C:\\\n"), dosOk);
  EXPECT_EQ(print("\f"), dosOk);
  EXPECT_EQ(printerClose(), dosOk);
  EXPECT_EQ(print("second\n"), dosOk);
  EXPECT_EQ(printerClose(), dosOk);
  EXPECT_EQ(slurp(out), "Files in directory C:\\\n\fsecond\n");
  EXPECT_TRUE(raised.empty());
}

TEST_F(Printer, CommandReadsTheTextOnItsInput) {
  fs::path out = dir / "spool.txt";
  setenv("VELTRANO_PRINTER", ("cat > '" + out.string() + "'").c_str(), 1);
  std::string big(200000, 'x');  // more than a pipe holds at once
  EXPECT_EQ(print(big), dosOk);
  EXPECT_EQ(print("\n"), dosOk);
  EXPECT_EQ(printerClose(), dosOk);
  EXPECT_EQ(slurp(out), big + "\n");
  EXPECT_TRUE(raised.empty());
}

// However the printer fails, the job raises the critical error exactly once
// and reports the failure; the next job starts afresh.
TEST_F(Printer, AFailingPrinterRaisesTheCriticalErrorOnce) {
  const std::string targets[] = {
      ">" + (dir / "missing" / "prn.txt").string(),  // cannot be opened
      "no-such-printer-program-h4",                   // cannot be started
      "exit 3",                                       // ends with a failure
      "head -c 10 >/dev/null",                        // stops reading
  };
  std::string big(300000, 'y');
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    raised.clear();
    setenv("VELTRANO_PRINTER", target.c_str(), 1);
    uint16_t first = print(big);
    uint16_t second = print(big);
    uint16_t closed = printerClose();
    EXPECT_EQ(closed, errNotReady);
    if (first != dosOk) {
      EXPECT_EQ(second, errNotReady);
    }
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, -1);
    EXPECT_EQ(raised[0].second, errNotReady);
  }
  fs::path out = dir / "ok.txt";
  setenv("VELTRANO_PRINTER", (">" + out.string()).c_str(), 1);
  raised.clear();
  EXPECT_EQ(print("fine"), dosOk);
  EXPECT_EQ(printerClose(), dosOk);
  EXPECT_TRUE(raised.empty());
}

}  // namespace
