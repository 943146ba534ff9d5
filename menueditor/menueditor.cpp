#include "menueditor/menueditor.h"

#include <algorithm>
#include <string_view>

#include "config/textlines.h"
#include "menueditor/menuhelp.h"
#include "platform/dos.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "ui/fieldeditor.h"
#include "ui/glyphs.h"
#include "ui/keys.h"

MenuEditor menuEditorState;

namespace {

// Attributes of the form.
constexpr uint8_t headerAttr = 15;    // header and status line
constexpr uint8_t labelAttr = 7;      // labels, brackets, preview frame, cleared screen
constexpr uint8_t valueAttr = 14;     // field values
constexpr uint8_t editingAttr = 79;   // the field being edited
constexpr uint8_t previewAttr = 14;   // preview rows
constexpr uint8_t litAttr = 31;       // the current entry's preview row
constexpr uint8_t messageAttr = 142;  // blinking questions and messages

constexpr int formRows = 25;
constexpr int formCols = 80;

// A command typed into the form holds 119 characters; one read from a file
// may hold up to 128.
constexpr size_t commandFieldSize = 119;

struct FormField {
  const char* label;
  int row;      // the bracket row; the label is the row above
  size_t held;  // characters the field holds
  int width;    // columns it shows
};
constexpr FormField formFields[menuFieldCount] = {
    {"Menu Title", 3, menuNameSize, 38},
    {"Application Name", 6, menuNameSize, 38},
    {"Initial Directory", 9, menuDirectorySize, 38},
    {"Password", 12, menuPasswordSize, 8},
    {"Application Specification", 15, commandFieldSize, 38},
    {"Prompt String", 18, menuPromptSize, 38},
    {"Default Response", 21, menuResponseSize, 38},
};

const FormField& formField(int field) { return formFields[field - 1]; }

// The preview: its frame, and the rows inside it that list the records.
constexpr int frameLeft = 40, frameTop = 2, frameRight = 79, frameBottom = 22;
constexpr int previewLeft = 41, previewFirstRow = 3, previewRight = 78, previewLastRow = 21;
constexpr int previewRows = previewLastRow - previewFirstRow + 1;
// The current entry stands on the tenth row whenever the list allows it;
// the last top that still fills every row.
constexpr int litRowIndex = 9;
constexpr int lastTop = editorMenuRecords - previewRows;

// Where the menu editor's messages and questions appear.
constexpr int messageRow = 22;
constexpr int failureRow = 23;

void putAt(int col, int row, uint8_t attribute, const std::string& text) {
  gotoXY(col, row);
  putString(attribute, text.c_str());
}

MenuEntry& record(int index) { return menuEditorState.menu.records[static_cast<size_t>(index)]; }

MenuEntry emptyEntry() {
  MenuEntry entry;
  entry.name = std::string(menuNameSize, ' ');
  return entry;
}

std::string& textOfField(int field) {
  MenuEntry& entry = record(menuEditorState.entry);
  switch (field) {
    case fieldTitle: return record(0).name;
    case fieldName: return entry.name;
    case fieldDirectory: return entry.directory;
    case fieldPassword: return entry.password;
    case fieldCommand: return entry.command;
    case fieldPrompt: return entry.prompt;
    default: return entry.defaultResponse;
  }
}

void showField(int field) {
  const FormField& f = formField(field);
  putAt(1, f.row, valueAttr, padTo(textOfField(field), static_cast<size_t>(f.width)));
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Stores an accepted edit the way the field keeps its text. Trailing blanks
// of the directory, command, prompt and response mean nothing to the file,
// which never writes them; the name keeps its blanks, the menu shows them.
void acceptEdit(int field, std::string_view text) {
  switch (field) {
    case fieldTitle:
      textOfField(field) = centredTitle(trimRight(withoutLeadingBlanks(text)));
      // The title is record 0: on the first preview row while the top is 0.
      if (menuEditorState.previewTop == 0) putAt(previewLeft, previewFirstRow, previewAttr, record(0).name);
      break;
    case fieldName: textOfField(field) = std::string(text); break;
    case fieldPassword: textOfField(field) = std::string(trimRight(text)); break;
    default: textOfField(field) = std::string(trimRight(withoutLeadingBlanks(text))); break;
  }
}

KeyCode editCurrentField() {
  const int field = menuEditorState.field;
  const FormField& f = formField(field);
  // A field left as it was shown keeps its text whole, as the installer's
  // do: a command read from a file may be longer than the field holds.
  const std::string shown = padTo(textOfField(field), f.held);
  std::string buffer = shown;
  const KeyCode key =
      editField(buffer, static_cast<int>(f.held), f.width, 1, f.row, fieldText, editingAttr, FieldKeys::menuEditor);
  if (key != keyEsc && buffer != shown) acceptEdit(field, buffer);
  showField(field);
  return key;
}

// --- The preview ----------------------------------------------------------

int previewRowOf(int index) { return previewFirstRow + index - menuEditorState.previewTop; }

void drawPreviewRow(int index, uint8_t attribute) {
  putAt(previewLeft, previewRowOf(index), attribute, padTo(record(index).name, menuNameSize));
}

void highlight(int index) {
  drawPreviewRow(index, litAttr);
  menuEditorState.previewLit = index;
}

void clearRect(int left, int top, int right, int bottom, uint8_t attribute) {
  setWindow(left, top, right, bottom);
  screen.textAttr = attribute;
  clearWindow();
  setWindow(0, 0, formCols - 1, formRows - 1);
  screen.textAttr = labelAttr;
}

void drawWholePreview(int entry) {
  clearRect(previewLeft, previewFirstRow, previewRight, previewLastRow, previewAttr);
  const int top = menuEditorState.previewTop;
  for (int index = top; index < top + previewRows && index <= lastMenuEntry; ++index)
    drawPreviewRow(index, index == entry ? litAttr : previewAttr);
  menuEditorState.previewLit = entry;
}

// The preview drawn in full at the next drawPreview.
void forgetPreviewTop() { menuEditorState.previewTop = noPreviewTop; }

// --- Messages -------------------------------------------------------------

// Shows a message until a key is pressed, then blanks it again.
void showMessage(int col, int row, const std::string& text) {
  putAt(col, row, messageAttr, text);
  readKey();
  putAt(col, row, labelAttr, std::string(text.size(), ' '));
}

// --- What the keys do -----------------------------------------------------

void showEntry(int entry) {
  menuEditorState.entry = entry;
  showMenuFields();
  drawPreview(entry);
}

void moveToField(int field) {
  // A new name shows in the preview once its field is left.
  if (menuEditorState.field == fieldName) drawPreview(menuEditorState.entry);
  menuEditorState.field = field;
}

void insertEntry() {
  auto& records = menuEditorState.menu.records;
  const int entry = menuEditorState.entry;
  if (lastNonEmptyEntry(menuEditorState.menu) == lastMenuEntry) {
    showMessage(3, messageRow, "Menu at maximum size. Hit any key.");
    return;
  }
  drawPreviewRow(entry, previewAttr);
  std::move_backward(records.begin() + entry, records.begin() + lastMenuEntry, records.begin() + lastMenuEntry + 1);
  record(entry) = emptyEntry();
  scrollDown(previewLeft, previewRowOf(entry), previewRight, previewLastRow, previewAttr);
  highlight(entry);
  showMenuFields();
}

// Y or N in either case; Esc is a no, as it is everywhere else.
bool confirmDelete() {
  const std::string question = "Delete this line? (Y/N)";
  putAt(9, messageRow, messageAttr, question);
  KeyCode key = 0;
  do {
    gotoXY(9 + static_cast<int>(question.size()), messageRow);
    key = readKey();
  } while (key != 'Y' && key != 'y' && key != 'N' && key != 'n' && key != keyEsc);
  putAt(9, messageRow, labelAttr, std::string(question.size(), ' '));
  return key == 'Y' || key == 'y';
}

void deleteEntry() {
  if (!confirmDelete()) return;
  auto& records = menuEditorState.menu.records;
  const int entry = menuEditorState.entry;
  scrollUp(previewLeft, previewRowOf(entry), previewRight, previewLastRow, previewAttr);
  std::move(records.begin() + entry + 1, records.begin() + lastMenuEntry + 1, records.begin() + entry);
  record(lastMenuEntry) = emptyEntry();
  const int top = menuEditorState.previewTop;
  if (top <= lastTop) drawPreviewRow(top + previewRows - 1, previewAttr);
  showMenuFields();
  highlight(entry);
}

void showHelp() {
  drawMenuHelp(menuEditorState.field);
  readKey();
  drawMenuForm();
  showMenuFields();
  drawPreviewFrame();
  forgetPreviewTop();
  drawPreview(menuEditorState.entry);
}

void clearFormScreen() {
  setWindow(0, 0, formCols - 1, formRows - 1);
  screen.textAttr = labelAttr;
  clearWindow();
}

// Why F9 wrote nothing, under the form until the next key leaves a field;
// that key acts as it always does.
void showFailure(const std::string& text) {
  const std::string message = cutTo(text, formCols);
  putAt(0, failureRow, labelAttr, std::string(formCols, ' '));
  putAt((formCols - static_cast<int>(message.size())) / 2, failureRow, messageAttr, message);
  menuEditorState.failureShown = true;
}

void clearFailure() {
  if (!menuEditorState.failureShown) return;
  putAt(0, failureRow, labelAttr, std::string(formCols, ' '));
  menuEditorState.failureShown = false;
}

// F9: true when the file is written. Otherwise the form stays, every change
// kept and the file as it was, and says why. An entry whose command line
// would be cut becomes current, on its command.
bool writeMenuFile() {
  if (const MenuLineExcess tooLong = firstLineTooLong(menuEditorState.menu); tooLong.entry != 0) {
    menuEditorState.field = fieldCommand;
    showEntry(tooLong.entry);
    showFailure("Not saved: entry " + std::to_string(tooLong.entry) + "'s command, prompt and response are " +
                std::to_string(tooLong.excess) + " characters too long.");
    return false;
  }
  const uint16_t error = writeAppMenu(menuEditorState.path, menuEditorState.menu);
  if (error == dosOk) {
    clearFormScreen();
    return true;
  }
  showFailure(notSavedMessage(error));
  return false;
}

}  // namespace

void resetMenuEditor() {
  menuEditorState = MenuEditor{};
  for (MenuEntry& entry : menuEditorState.menu.records) entry.name = std::string(menuNameSize, ' ');
}

void openMenuFile(const std::string& argument) {
  resetMenuEditor();
  if (!argument.empty()) {
    // The screen shows code page 437; a host path comes as UTF-8.
    if (!hostToCp437(argument, menuEditorState.fileName)) menuEditorState.fileName = argument;
    menuEditorState.path = dosPathOfArgument(argument);
  }
  readAppMenu(menuEditorState.path, menuEditorState.menu);
  // The reader pads what it reads; records past the last one read stay
  // empty entries.
  for (MenuEntry& entry : menuEditorState.menu.records) entry.name = padTo(entry.name, menuNameSize);
}

void drawMenuForm() {
  clearFormScreen();
  const std::string prefix = "VELTRANO Application Menu: ";
  const std::string header = prefix + tailTo(menuEditorState.fileName, formCols - prefix.size());
  putAt((formCols - static_cast<int>(header.size())) / 2, 0, headerAttr, header);
  for (const FormField& f : formFields) {
    putAt(0, f.row - 1, labelAttr, f.label);
    putAt(0, f.row, labelAttr, "[" + std::string(static_cast<size_t>(f.width), ' ') + "]");
  }
  putAt(0, 24, headerAttr,
        "[\x18\x19\x1A\x1B to move]  [F1 for individual help]  [F5 Quit:No changes]  [F9 when done] ");
}

void showMenuFields() {
  for (int field = fieldTitle; field <= menuFieldCount; ++field) showField(field);
}

void drawPreviewFrame() {
  clearRect(frameLeft, frameTop, frameRight, frameBottom, previewAttr);
  const std::string blocks(menuNameSize, glyphChar(fullBlock));
  putAt(previewLeft, frameTop, labelAttr, blocks);
  putAt(previewLeft, frameBottom, labelAttr, blocks);
  for (int row = frameTop; row <= frameBottom; ++row) {
    putAt(frameLeft, row, labelAttr, std::string(1, glyphChar(rightHalfBlock)));
    putAt(frameRight, row, labelAttr, std::string(1, glyphChar(leftHalfBlock)));
  }
}

void drawPreview(int entry) {
  int top = entry - litRowIndex;
  if (entry + previewRows - litRowIndex > editorMenuRecords) top = lastTop;
  top = std::max(top, 0);
  const int oldTop = menuEditorState.previewTop;
  if (top == oldTop) {
    drawPreviewRow(menuEditorState.previewLit, previewAttr);
  } else if (top == oldTop + 1) {
    drawPreviewRow(menuEditorState.previewLit, previewAttr);
    scrollUp(previewLeft, previewFirstRow, previewRight, previewLastRow, previewAttr);
    menuEditorState.previewTop = top;
    drawPreviewRow(top + previewRows - 1, previewAttr);
  } else if (top == oldTop - 1) {
    drawPreviewRow(menuEditorState.previewLit, previewAttr);
    scrollDown(previewLeft, previewFirstRow, previewRight, previewLastRow, previewAttr);
    menuEditorState.previewTop = top;
    drawPreviewRow(top, previewAttr);
  } else {
    menuEditorState.previewTop = top;
    drawWholePreview(entry);
  }
  highlight(entry);
}

bool menuEditingStep() {
  const KeyCode key = editCurrentField();
  clearFailure();
  const int entry = menuEditorState.entry;
  switch (key) {
    case keyTab:
    case keyEnter:
    case keyDown: moveToField(menuEditorState.field % menuFieldCount + 1); break;
    case keyShiftTab:
    case keyUp: moveToField(menuEditorState.field == fieldTitle ? menuFieldCount : menuEditorState.field - 1); break;
    case keyPgDn:
      if (entry < lastMenuEntry) showEntry(entry + 1);
      break;
    case keyPgUp:
      if (entry > firstMenuEntry) showEntry(entry - 1);
      break;
    case keyHome:
      forgetPreviewTop();
      showEntry(firstMenuEntry);
      break;
    case keyEnd:
      if (menuEditorState.previewTop < lastTop) forgetPreviewTop();
      showEntry(std::max(lastNonEmptyEntry(menuEditorState.menu), firstMenuEntry));
      break;
    case keyCtrlN: insertEntry(); break;
    case keyCtrlU: deleteEntry(); break;
    case keyF1: showHelp(); break;
    case keyF5: clearFormScreen(); return false;
    case keyF9: return !writeMenuFile();
    default: break;  // Esc and the rest: the same field again
  }
  return true;
}

void startMenuScreen() {
  // The form keeps the screen's mode and works in its top 25 rows.
  screen.formVariant = true;
  initScreen();
  setWindow(0, 0, formCols - 1, formRows - 1);
  setCursorVisible(true);
  drawMenuForm();
  showMenuFields();
  drawPreviewFrame();
  forgetPreviewTop();
  drawPreview(menuEditorState.entry);
}

int runMenuEditor() {
  startMenuScreen();
  while (menuEditingStep()) {
  }
  return exitMenuDone;
}
