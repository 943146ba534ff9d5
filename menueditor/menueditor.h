// QZMENU, the application menu editor: one menu file edited in a form of
// seven fields, beside a preview of the menu as VELTRANO will list it.
// The whole run keeps the menu in memory; the file is written only by F9.
#pragma once

#include <cstdint>
#include <string>

#include "config/appmenu.h"
#include "platform/console.h"

// Record 0 is the title; the entries are 1 to 31.
constexpr int firstMenuEntry = 1;
constexpr int lastMenuEntry = editorMenuRecords - 1;

// The fields of the form, top to bottom.
enum MenuField : int {
  fieldTitle = 1,
  fieldName,
  fieldDirectory,
  fieldPassword,
  fieldCommand,
  fieldPrompt,
  fieldResponse,
};
constexpr int menuFieldCount = 7;

// The preview's top record when none is shown yet: the next drawing is a
// full one.
constexpr int noPreviewTop = -5;

struct MenuEditor {
  AppMenu menu = emptyAppMenu(MenuVariant::menuEditor);
  std::string fileName = "APPSMENU.TXT";  // as typed: the header shows it
  std::string path = "APPSMENU.TXT";      // the DOS path read and written
  int entry = firstMenuEntry;
  int field = fieldTitle;
  int previewTop = noPreviewTop;  // record on the first preview row
  int previewLit = 0;             // record highlighted last
  bool failureShown = false;      // why F9 wrote nothing stands under the form
};
extern MenuEditor menuEditorState;
void resetMenuEditor();

// The exit statuses: F5, or F9 with the file written; no terminal to work on.
enum : int { exitMenuDone = 0, exitNoTerminal = 1 };

// Takes the file named by the command-line argument (APPSMENU.TXT when
// there is none) and reads it; a file that cannot be read gives an empty
// menu, which F9 makes into a new file.
void openMenuFile(const std::string& argument);

// The screen of the form, each piece as its own drawing.
void drawMenuForm();
void showMenuFields();
void drawPreviewFrame();
// Shows the preview for entry with its row highlighted: one row redrawn,
// one line scrolled, or the whole preview, as the top record moves.
void drawPreview(int entry);

// Sets up the screen and draws the form, the current entry's fields and
// the preview.
void startMenuScreen();
// startMenuScreen, then the editing loop until F5 or a written F9; returns
// the exit status.
int runMenuEditor();
// One round of the editing loop: the current field is edited and the key
// that ended the edit acted on. False when the program is to end.
bool menuEditingStep();
