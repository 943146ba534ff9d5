// The command bar on row 0 and the description of its highlighted command
// on the message row.
#include "windows/commandbar.h"

#include <cstring>
#include <string>

#include "screen/screen.h"
#include "store/record.h"
#include "ui/dialogs.h"
#include "windows/context.h"
#include "windows/display.h"
#include "windows/state.h"

// Each column is where the label's leading blank sits, and the labels tile all 80 columns exactly
// (" UnTagAll " covers 0-9, " Copy " 10-15, and so on up to " Quit " at 74-79). commandAtColumn
// needs the columns rising in this order, and drawLabel takes the hot key from label[1], which
// equals hotKey in every entry.
const CommandBarEntry commandBar[commandCount] = {
    {" UnTagAll ", "Clear all tagged files.", 0, 'U'},
    {" Copy ", "Copy current or tagged files from active directory", 10, 'C'},
    {" Move ", "Move current or tagged files from active directory", 16, 'M'},
    {" Delete ", "Delete current or tagged files from active directory", 22, 'D'},
    {" TagAll ", "Tag ALL files for mass copy or delete", 30, 'T'},
    {" Other ", "Other menu options", 38, 'O'},
    {" Apps ", "Select application to run", 45, 'A'},
    {" XEQ ", "Run current file, then return to VELTRANO", 51, 'X'},
    {" Pick ", "Display directory tree to select directory to be shown", 56, 'P'},
    {" List ", "List current file", 62, 'L'},
    {" Edit ", "Edit current file", 68, 'E'},
    {" Quit ", "End VELTRANO session and return to DOS", 74, 'Q'},
};

int16_t currentCommand = 0;

namespace {

// The label in its normal colours: the hot key (always the label's second
// character) stands out in colors2.
void drawLabel(int n) {
  const CommandBarEntry& entry = commandBar[n];
  gotoXY(entry.column, commandBarRow);
  putString(color(colorMenuLine), entry.label);
  gotoXY(entry.column + 1, commandBarRow);
  putChar(color(colorActionKey), static_cast<uint8_t>(entry.label[1]));
}

// The command under a column of row 0: each label reaches up to the next.
int commandAtColumn(int column) {
  int n = 0;
  while (n + 1 < commandCount && commandBar[n + 1].column <= column) ++n;
  return n;
}

}  // namespace

void showCommandDescription() {
  const char* text = commandBar[currentCommand].description;
  const int length = static_cast<int>(std::strlen(text));
  // For "Other menu options" (18 characters), before is (80 - 18) / 2 = 31 blanks.
  const int before = (80 - length) / 2;
  std::string line(static_cast<size_t>(before), ' ');
  line += text;
  // Padding to 80 blanks over whatever was left of a longer earlier description.
  line.resize(80, ' ');
  gotoXY(0, messageRow);
  putString(color(colorNormalMessage), line.c_str());
}

void selectCommand(int n) {
  const OutputWindowKept kept;
  fullScreenWindow();
  // The old highlight is repainted in normal colours before currentCommand is overwritten, since
  // drawLabel finds the label by its index.
  drawLabel(currentCommand);
  currentCommand = static_cast<int16_t>(n);
  showCommandDescription();
  gotoXY(commandBar[n].column, commandBarRow);
  putString(color(colorMenuSelect), commandBar[n].label);
}

void drawCommandBar() {
  const int savedRow = activeRow();
  fullScreenWindow();
  for (int n = 0; n < commandCount; ++n) drawLabel(n);
  gotoXY(0, savedRow);
  selectCommand(currentCommand);
}

KeyCode commandBarMouse(int buttons) {
  // A pointer that is not on row 0 or is past column 79 leaves the bar alone.
  if (!mouse.mousePresent || mouse.mouseRow != commandBarRow || mouse.mouseCol >= 80) return 0;
  const int n = commandAtColumn(mouse.mouseCol);
  if (n != currentCommand) selectCommand(n);
  // Passing over a label only moves the highlight; only the left button alone gives the hot key.
  return buttons == mouseLeft ? commandBar[n].hotKey : 0;
}

KeyCode currentCommandKey() { return commandBar[currentCommand].hotKey; }
