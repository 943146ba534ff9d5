// The application menu and the directory picker: one file window turned
// into a list the user picks a line from with the arrow keys, the mouse and
// Enter. The menu runs user-defined programs, with passwords, questions and
// placeholders for the current file ("@") and for the tagged files ("!",
// written to the list file "qzlist.dat"); the picker shows a directory of a
// drive's tree in the window.
#pragma once

#include <cstddef>
#include <string>

enum : int {
  chooserPicker = 0,  // the directory tree of a drive (P)
  chooserMenu = 2,    // the application menu (A)
};

// Runs the chooser in the window until the user leaves it, picks a
// directory, or a "reconfigure" entry starts the program afresh; a "quit"
// entry answered Yes ends the program.
void listChooser(int window, int mode);

// Scrolls the running chooser's list by lines (negative: towards its first
// line) as far as the list allows; the highlight keeps its row.
void scrollChooser(int lines);

// Runs the menu entry with that index; 0 (the title) runs nothing. True
// when archive members went back and the active window was read again.
bool runMenuEntry(int index);

// What a placeholder expansion did.
enum : int {
  expansionRefused = -1,  // the command must not run (a message was shown)
  expansionUnchanged = 0,
  expansionSubstituted = 1,
};

// The "@" codes of text for the file under the active window's selection
// bar: output is the text with the first "@" and its codes replaced, or
// the text itself when no code follows the "@" or the result would pass
// limit characters. With markName the replacement stands between
// fileNameMark bytes, so that the interpreter gets it quoted.
int expandCurrentFile(const std::string& text, std::string& output, size_t limit, bool markName = true);

// The "!" codes of text: one line per tagged file of the active window
// goes to "qzlist.dat" in the current directory (host names, which the
// program run can open), and the list file's path, marked, replaces the
// codes. Nothing tagged: the text stays as it is and no list file remains.
int expandTaggedList(const std::string& text, std::string& output);

// What the menu's QUIT and RECONFIGURE entries do after their own steps:
// the program's end and its start-up, which live above this layer.
struct MenuHooks {
  void (*quit)() = nullptr;
  bool (*reconfigure)() = nullptr;
};
extern MenuHooks menuHooks;

// The main loop's A and P.
void appsMenuCommand();
void pickCommand();
