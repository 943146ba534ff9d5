// The dialogs the programs share: the message line on screen row 1, the
// framed choice box with its buttons, the input box and its line editor.
// Every question a program puts goes through these; the boxes save the
// cells under them and put them back when they close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "ui/editbuffer.h"

// What a program puts back when a dialog is done with the screen; a hook
// left empty does nothing. The main program redraws its command's
// description after an answered message and returns the output window to
// its selection bar after a box.
struct DialogHooks {
  // After messageLine had its key or click.
  void (*messageAnswered)() = nullptr;
  // After a box closed; row is the cursor row the box found.
  void (*boxClosed)(int row) = nullptr;
};
extern DialogHooks dialogHooks;

// The message row under the command bar.
constexpr int messageRow = 1;

// Centres text on the message row (colors3 around it, the text in colors4).
// With wait: waits for a key or a click, runs the messageAnswered hook and
// returns the key (0 for a click). Without wait the
// output window is left at the full screen and the message stays.
KeyCode messageLine(const char* text, bool wait);

// How the message line reads a DOS error code ("Access denied"); "General
// failure" for a code without a reading of its own.
const char* dosErrorText(uint16_t error);

// A double-line frame around a cleared rectangle (inclusive bounds); leaves
// the output window set to the rectangle.
void drawBox(uint8_t attribute, int left, int top, int right, int bottom);

// A framed question with an Esc button and count (1 to 9) labelled buttons,
// answered by a button's first non-blank character or a click on its frame.
// Returns 0 for Esc, else the label's number (1 to count).
int choiceBox(const char* firstLine, const char* secondLine, int indent, int count,
              const char* const labels[]);

// A framed prompt with one edit field and Cancel/Accept buttons. buffer holds
// maxLength characters (callers pad with blanks) and a NUL; it is edited in
// place. Returns 13 (Enter, Accept) or 27 (Esc, Cancel).
KeyCode inputBox(const char* prompt, char* buffer, int maxLength, int width, uint8_t attribute);

// The line editor behind inputBox; column and row are screen coordinates of
// the field. With mouse set, clicks on the Cancel and Accept frames below the
// field answer 27 and 13. Returns 27 at once for impossible geometry or an
// empty buffer.
KeyCode lineEdit(char* buffer, int maxLength, int width, int column, int row, uint8_t attribute,
                 bool mouse);
// The line editor's keys: Enter and Esc end it; Home, End, Left, Right,
// Backspace, Del and Ins edit; characters 32 to 126 are text.
extern const EditKeyMap lineEditKeys;
// Where the cursor stood in the text when lineEdit last returned (0 when it
// refused the field): the viewer's search text ends there.
extern int lineEditCursor;

// A help page of the form programs: a double frame across the 80 columns
// with its top edge on row top of the output window, the lines inside it
// (cut or padded to 78 columns) and "Press any key to continue" in its
// bottom edge, all in attribute.
void drawHelpPage(uint8_t attribute, int top, const std::vector<std::string>& lines);

// Removes trailing blanks in place; returns the length before.
int trimRight(char* text);

// Hooks empty, lineEditCursor 0 (tests).
void resetDialogState();
