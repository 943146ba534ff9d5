/*
 * Tests the command-line option handling shared by the programs, using a sample description for
 * qzmenu. The helper run prepends the program name, builds a null-terminated argv, and passes
 * temporary files in place of the output and error streams. It collects the returned status, the
 * arguments left in argv and both streams' text. The cases check which arguments end the program
 * and with what status, what the help and version text contain, and that the README's settings
 * table agrees with environmentSettings.
 */
#include "platform/programoptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Sample description whose argument and argumentHelp show up in the help text: "Usage: qzmenu
// [MENU-FILE]" and the APPSMENU.TXT sentence are checked below.
const ProgramDescription qzmenu = {
    .name = "qzmenu",
    .bit = forQzmenu,
    .argument = "MENU-FILE",
    .summary = "The application menu editor.",
    .argumentHelp = "The menu file to edit; APPSMENU.TXT when none is given.",
};

struct Outcome {
  // Empty when the program should run on; otherwise the exit status, which is 0 for help or
  // version and 2 for a refused option.
  std::optional<int> status;
  std::vector<std::string> argsLeft;
  std::string out;
  std::string err;
};

std::string readAll(std::FILE* file) {
  // The stream was just written and sits at its end, so it must be rewound before reading; the
  // file is closed afterwards, so each stream can be read only once.
  std::rewind(file);
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// args is taken by value because argv points into these strings, so they must stay alive and
// writable for the whole call.
Outcome run(std::vector<std::string> args) {
  args.insert(args.begin(), "qzmenu");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome outcome;
  // argc is read again afterwards, so the call can shorten it and remove the arguments it
  // consumed, such as a "--".
  outcome.status = takeProgramOptions(argc, argv.data(), qzmenu, out, err);
  for (int i = 1; i < argc; ++i) outcome.argsLeft.emplace_back(argv[static_cast<size_t>(i)]);
  // Whatever was removed, the entry at the new argc must still be the terminating null pointer.
  EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

}  // namespace

TEST(ProgramOptions, OptionsEndTheProgramAndOtherArgumentsKeepTheirMeaning) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::vector<std::string> argsLeft;  // when the program runs on
  } cases[] = {
      {{}, std::nullopt, {}},
      {{"MY.TXT"}, std::nullopt, {"MY.TXT"}},
      {{"-h"}, std::nullopt, {"-h"}},
      {{"--help"}, 0, {}},
      {{"MY.TXT", "--version"}, 0, {}},
      {{"--colour"}, 2, {}},
      {{"--help=x"}, 2, {}},
      {{"--", "--help"}, std::nullopt, {"--help"}},
      {{"MY.TXT", "--"}, std::nullopt, {"MY.TXT"}},
  };
  for (const Case& c : cases) {
    Outcome outcome = run(c.args);
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, c.status) << label;
    if (!c.status) {
      EXPECT_EQ(outcome.argsLeft, c.argsLeft) << label;
    }
    // Only a refusal writes to the error stream, and in one line.
    if (c.status == 2) {
      // The exact message quotes c.args[0], so every refused case lists the bad option first.
      EXPECT_EQ(outcome.err, "qzmenu: unknown option " + c.args[0] + " (see qzmenu --help)\n") << label;
      EXPECT_EQ(outcome.out, "") << label;
    } else {
      EXPECT_EQ(outcome.err, "") << label;
    }
  }
}

TEST(ProgramOptions, HelpGivesUsageArgumentAndTheProgramsOwnSettings) {
  Outcome help = run({"--help"});
  EXPECT_EQ(help.out.rfind("Usage: qzmenu [MENU-FILE]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("APPSMENU.TXT when none is given"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("VELTRANO_DRIVES (default: C=$HOME;D=/)"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("VELTRANO_ESCDELAY"), std::string::npos) << help.out;
  // The printer is the file manager's alone.
  EXPECT_EQ(help.out.find("VELTRANO_PRINTER"), std::string::npos) << help.out;

  EXPECT_EQ(run({"--version"}).out, std::string("qzmenu ") + programVersion + "\n");
}

// README's table of settings is what users read first: it names the same
// settings with the same defaults as the programs' help.
TEST(ProgramOptions, SettingsMatchReadmeTable) {
  std::ifstream readme(VELTRANO_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme.good());
  // Matches a row whose first cell is a backticked upper-case name; the second cell is taken with
  // its backticks stripped and may be empty. For example, "| `NAME_X` | `abc` |" yields NAME_X
  // mapped to abc.
  const std::regex row(R"(^\| `([A-Z_]+)` \| `?([^|`]*)`? \|)");
  std::map<std::string, std::string> documented;
  std::string line;
  while (std::getline(readme, line)) {
    std::smatch match;
    if (std::regex_search(line, match, row)) documented[match[1]] = match[2];
  }
  std::map<std::string, std::string> inCode;
  for (const EnvironmentSetting& setting : environmentSettings) inCode[setting.name] = setting.defaultValue;
  // The whole maps are compared, so a setting missing on either side or any differing default
  // fails the test.
  EXPECT_EQ(documented, inCode);
}
