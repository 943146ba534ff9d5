// The translation of DOS command lines into host shell lines, as a table
// over a temporary drive C: and a search path of its own; and the proof
// that what it quotes reaches a real shell as one argument each.
#include "platform/cmdline.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

class CommandLine : public ::testing::Test {
 protected:
  fs::path root, drive, bin;

  void SetUp() override {
    char pattern[] = "/tmp/h12cmdXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    drive = root / "c";
    bin = root / "bin";
    fs::create_directories(drive / "sub");
    fs::create_directories(bin);
    for (const char* name : {"Letter.doc", "My Report.txt", "prog.exe", "data", "it's.txt", "sub/inner.txt",
                             "list.lst", "\xC3\x96L.txt"})
      file(drive / name, false);
    file(drive / "tool", true);
    for (const char* name : {"ed", "pkzip", "CAPS", "unpack.com"}) file(bin / name, true);
    file(bin / "notexec", false);
    setenv("VELTRANO_DRIVES", ("C=" + drive.string()).c_str(), 1);
    dosInitDrives();
    ASSERT_EQ(dosSelectDrive(2), dosOk);
    ASSERT_EQ(dosChDir("C:\\"), dosOk);
  }
  void TearDown() override {
    unsetenv("VELTRANO_DRIVES");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  static void file(const fs::path& path, bool executable) {
    std::ofstream(path) << "#!/bin/sh\n";
    if (executable) fs::permissions(path, fs::perms::owner_all);
  }

  std::string translate(const std::string& line) const { return hostCommandLine(line, bin.string()); }
  // A host path of drive C:, quoted.
  std::string q(const std::string& relative) const { return "'" + (drive / relative).string() + "'"; }
};

TEST_F(CommandLine, TranslationTable) {
  const std::string sub = q("sub");
  const struct {
    std::string dos;
    std::string host;
  } cases[] = {
      // Programs: as written, in lower case, with .COM/.EXE/.BAT; the
      // current directory first; unknown words stay for the shell.
      {"ED LETTER.DOC", "'ed' 'Letter.doc'"},
      {"CAPS", "'CAPS'"},
      {"UNPACK -x", "'unpack.com' -x"},
      {"TOOL x", "'./tool' x"},
      {"PROG /F", "'./prog.exe' /F"},
      {"DATA", "DATA"},
      {"NOTEXEC", "NOTEXEC"},
      {"C:\\PROG     /F", q("prog.exe") + "     /F"},
      {"C:\\SUB\\INNER.TXT", q("sub/inner.txt")},
      {"/bin/echo hi", "/bin/echo hi"},
      // DOS paths and names of existing entries become quoted host paths.
      {"ED C:\\LETTER.DOC", "'ed' " + q("Letter.doc")},
      {"ED MYREPO~1.TXT C:\\MYREPO~1.TXT", "'ed' 'My Report.txt' " + q("My Report.txt")},
      {"ed it's.txt", "'ed' 'it'\\''s.txt'"},
      {"ed \x99L.TXT", "'ed' '\xC3\x96L.txt'"},
      {"ed SUB\\INNER.TXT sub", "'ed' " + q("sub/inner.txt") + " 'sub'"},
      {"ed C:", "'ed' " + q("").substr(0, q("").size() - 2) + "'"},
      {"PKZIP -a C:\\SUB\\A.ZIP @C:\\LIST.LST", "'pkzip' -a " + q("sub/a.zip") + " @" + q("list.lst")},
      {"ed C:\\NODIR\\X.TXT", "'ed' 'C:\\NODIR\\X.TXT'"},
      // DOS wildcards: the glob with the same meaning.
      {"ed *.*", "'ed' *"},
      {"ed *.TXT", "'ed' *.[tT][xX][tT]"},
      {"ed C:\\SUB\\*.* SUB\\I?NER.*", "'ed' " + sub + "/* " + sub + "/[iI]?[nN][eE][rR]*"},
      {"ed C:*.D?C", "'ed' " + q("").substr(0, q("").size() - 2) + "'/*.[dD]?[cC]"},
      {"ed A-1_*", "'ed' [aA]\\-1\\_*"},
      // Everything else stays as typed: the user's own shell syntax works.
      {"echo $HOME; ls | wc -l > OUT.TXT", "echo $HOME; ls | wc -l > OUT.TXT"},
      {"ed $? [a-z]* 'a b' . ..", "'ed' $? [a-z]* 'a b' . .."},
      {"  ED  LETTER.DOC\t ", "  'ed'  'Letter.doc'\t "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.dos), c.host) << c.dos;
}

TEST_F(CommandLine, MarkedNamesAreAlwaysQuoted) {
  const auto m = [](const std::string& text) { return markFileName(text); };
  const struct {
    std::string dos;
    std::string host;
  } cases[] = {
      // Found: the host path or name, as an unmarked word would get.
      {"ed " + m("C:\\LETTER.DOC"), "'ed' " + q("Letter.doc")},
      {"ed " + m("LETTER.DOC"), "'ed' 'Letter.doc'"},
      {"ed " + m("\\SUB\\INNER.TXT"), "'ed' " + q("sub/inner.txt")},
      // Not found, or no name at all: the text itself, quoted all the same.
      {"ed " + m("$(ID)") + " " + m("A&B") + " " + m(""), "'ed' '$(ID)' 'A&B' ''"},
      {"ed " + m("C:\\NODIR\\$X"), "'ed' 'C:\\NODIR\\$X'"},
      // A name is never a pattern.
      {"ed " + m("*.TXT") + " " + m("C:\\S?B\\*.*"), "'ed' '*.TXT' 'C:\\S?B\\*.*'"},
      // Inside a typed word: the typed parts stay as typed.
      {"pkzip @" + m("C:\\LIST.LST") + " /F=" + m("`X`") + ";", "'pkzip' @" + q("list.lst") + " /F='`X`';"},
      // The program word, and a span the line ends before closing.
      {m("PROG") + " " + m("C:\\LETTER.DOC"), "'./prog.exe' " + q("Letter.doc")},
      {m("RM") + " -x", "'RM' -x"},
      {"ed \x1F$(ID)", "'ed' '$(ID)'"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.dos), c.host) << c.dos;

  EXPECT_EQ(visibleLength("ab" + m("cd") + "e"), 5u);
  EXPECT_EQ(visibleOffset(m("ab") + "cd", 3), 5u);
}

// Runs the host line with sh and returns what printf printed, one argument
// a line in brackets.
std::string runShell(const std::string& line, const fs::path& cwd) {
  const std::string script = "cd '" + cwd.string() + "' && " + line;
  FILE* pipe = popen(("/bin/sh -c " + shellQuote(script)).c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(CommandLine, NamesReachTheShellAsOneArgumentEach) {
  const std::vector<std::string> names = {"a'b;c $(touch PWNED) `touch PWNED`.doc", "new\nline.doc",
                                           "x\";touch PWNED;\"y", "two  blanks & more|here"};
  std::string byName, byPath, expectedNames, expectedPaths;
  for (const std::string& name : names) {
    file(drive / name, false);
    std::string dosPath;
    ASSERT_EQ(dosFromHostPath((drive / name).string(), dosPath), dosOk) << name;
    byPath += " " + dosPath;
    byName += " " + dosPath.substr(3);
    expectedNames += "[" + name + "]\n";
    expectedPaths += "[" + (drive / name).string() + "]\n";
  }
  const std::string printf = "printf '[%s]\\n'";
  EXPECT_EQ(runShell(printf + translate("x" + byName).substr(1), drive), expectedNames);
  EXPECT_EQ(runShell(printf + translate("x" + byPath).substr(1), drive), expectedPaths);
  EXPECT_FALSE(fs::exists(drive / "PWNED"));
  EXPECT_FALSE(fs::exists(root / "PWNED"));
}

}  // namespace
