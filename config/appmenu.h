// Application menu files: the AppMenu table, the reader shared by the main
// program and the menu editor, and the menu editor's writer.
//
// A file is a title line, then per entry a name line (one blank, the name),
// a directory line and a command line (tab or two blanks or more), and
// optionally a "PASSWORD xxx" line. The two programs differ in table size,
// in how they read a line that starts with a comma, and in the case of
// directories, so an AppMenu carries the variant it was made for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class MenuVariant : uint8_t { mainProgram, menuEditor };

constexpr int mainMenuRecords = 50;    // the title and up to 49 entries
constexpr int editorMenuRecords = 32;  // the title and up to 31 entries

// Field sizes in characters (without the NUL).
constexpr size_t menuNameSize = 38;
constexpr size_t menuDirectorySize = 63;
constexpr size_t menuCommandSize = 128;
constexpr size_t menuPromptSize = 40;
constexpr size_t menuResponseSize = 40;
constexpr size_t menuPasswordSize = 8;

// A line of the file holds at most this many characters.
constexpr size_t menuLineSize = 128;

struct MenuEntry {
  std::string name;  // always blank-padded to 38; record 0: the title, centred
  // Record 0 of the main program: the menu file in use.
  std::string directory;
  std::string command;  // or QUIT, RECONFIGURE, READMENU (any case)
  std::string prompt;
  std::string defaultResponse;  // READMENU: the menu file to load
  uint16_t askParameters = 0;
  std::string password;

  bool operator==(const MenuEntry&) const = default;
};

struct AppMenu {
  MenuVariant variant = MenuVariant::mainProgram;
  // Sized for the main program; the menu editor uses the first 32.
  std::array<MenuEntry, mainMenuRecords> records;
  int16_t lastIndex = -1;  // last record filled by the reading, -1: no menu

  bool operator==(const AppMenu&) const = default;
};

// An empty table of the variant (lastIndex -1).
AppMenu emptyAppMenu(MenuVariant variant);
// 50 for the main program, 32 for the menu editor.
int menuRecordCount(const AppMenu& menu);

// Reads the menu file through the DOS file services and returns lastIndex.
// An empty path, or a file that cannot be opened, leaves the table as it
// was. A reading overwrites the records it reaches and leaves the rest.
int readAppMenu(const std::string& path, AppMenu& menu);
// The same over a file's contents.
int readAppMenuText(std::string_view text, AppMenu& menu);

// True when the entry's text fields are all empty once trailing blanks go.
bool isEmptyMenuEntry(const MenuEntry& entry);
// The highest record from the last of the table down to 1 that is not
// empty, 0 when there is none.
int lastNonEmptyEntry(const AppMenu& menu);
// text centred in 38 columns: (38 - length) / 2 blanks before it, blanks
// after it up to 38.
std::string centredTitle(std::string_view text);

// An entry's command line as the file holds it: five blanks, the command
// and a blank, then "?" and the prompt and "?" and the default response
// when they are given.
std::string commandLineOf(const MenuEntry& entry);

// The first entry whose command line would not fit on a line of the file,
// and by how many characters; entry 0 when every line fits. The writer
// would cut such a line, so the menu editor refuses to write it.
struct MenuLineExcess {
  int entry = 0;
  size_t excess = 0;
};
MenuLineExcess firstLineTooLong(const AppMenu& menu);

// The file's contents as the menu editor writes them, CR LF line ends.
std::string appMenuText(const AppMenu& menu);
// Writes appMenuText as the file's whole contents (writeTextFile: the old
// file stays as it was on any failure). Returns 0 or the DOS error code of
// the failed call.
uint16_t writeAppMenu(const std::string& path, const AppMenu& menu);
