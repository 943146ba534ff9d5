#include "windows/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/glyphs.h"
#include "windows/commandbar.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"
#include "windows/titlepicture.h"

namespace {

constexpr int64_t kilo = 1024;
constexpr int64_t mega = kilo * kilo;
constexpr int64_t giga = mega * kilo;
// Room for any 64-bit number with its unit.
constexpr size_t sizeText = 24;

// Seven columns, like the two-digit year, so that every line keeps its 38
// characters: sizes of 10,000,000 bytes and more (every video file) show
// in kilobytes, rounded up as a listing of K does, while those fit, then
// in whole megabytes ("   5120M" for 5 GB) and whole gigabytes beyond.
void formatSize(int64_t bytes, char* text) {
  constexpr int64_t widestBytes = 9999999;
  constexpr int64_t widestUnits = 999999;
  const int64_t kilobytes = (bytes + kilo - 1) / kilo;
  if (bytes <= widestBytes)
    std::snprintf(text, sizeText, "%7lld", static_cast<long long>(bytes));
  else if (kilobytes <= widestUnits)
    std::snprintf(text, sizeText, "%6lldK", static_cast<long long>(kilobytes));
  else if (bytes / mega <= widestUnits)
    std::snprintf(text, sizeText, "%6lldM", static_cast<long long>(bytes / mega));
  else
    std::snprintf(text, sizeText, "%6lldG", static_cast<long long>(bytes / giga));
}

// A footer total in its five columns: kilobytes (truncated) while they
// fit, else megabytes, else gigabytes, so that 76 GB free reads "77824M"
// and the tag total keeps its column.
void formatTotal(int64_t bytes, char* text) {
  constexpr int64_t widest = 99999;
  if (bytes / kilo <= widest)
    std::snprintf(text, sizeText, "%5lldK", static_cast<long long>(bytes / kilo));
  else if (bytes / mega <= widest)
    std::snprintf(text, sizeText, "%5lldM", static_cast<long long>(bytes / mega));
  else
    std::snprintf(text, sizeText, "%5lldG", static_cast<long long>(bytes / giga));
}

void formatRecord(const FileRecord& record, char* text) {
  if (record.attrib & attrDirectory) {
    std::snprintf(text, lineBufferSize, " %.8s %.3s   <DIR>                 ", record.name, record.ext);
    return;
  }
  if (record.attrib & attrDriveMark) {
    std::snprintf(text, lineBufferSize, " %.8s %.3s  <DRIVE>                ", record.name, record.ext);
    return;
  }
  unsigned hour = record.time >> 11;
  unsigned minute = (record.time >> 5) & 0x3F;
  unsigned storedYear = record.date >> 9;
  unsigned month = (record.date >> 5) & 0x0F;
  unsigned day = record.date & 0x1F;
  // Two digits keep every line at 38 characters: 1999 is 99, 2000 is 00.
  unsigned year = (storedYear + 80) % 100;
  if (static_cast<int>(storedYear) > program.currentYear - 1980) year = 80;
  if (month > 12) month = 1;
  char letters[5] = "    ";
  int n = 0;
  if (record.attrib & attrArchive) letters[n++] = 'a';
  if (record.attrib & attrReadOnly) letters[n++] = 'R';
  if (record.attrib & attrHidden) letters[n++] = 'H';
  if (record.attrib & attrSystem) letters[n++] = 'S';
  char size[sizeText];
  formatSize(record.size, size);
  std::snprintf(text, lineBufferSize, " %.8s %.3s %s %2.2u%2.2u%2.2u %2.2u:%2.2u%s", record.name, record.ext, size,
                month, day, year, hour, minute, letters);
}

// Colours whose foreground equals their background would hide the text: such
// lines are drawn in Normal File with a marker in the first column.
bool invisible(uint8_t attribute) { return (attribute & 0x0F) == (attribute >> 4); }

void putText(int column, int row, uint8_t attribute, const char* text) {
  gotoXY(column, row);
  putString(attribute, text);
}

// The footer over its whole row up to the scroll-bar column; blanks clear
// what a longer footer left. A listing that could not hold every entry
// says how many it left out where the free space would be: a Tag All must
// not pass for all of the directory.
void writeFooter(int window) {
  const WindowState& state = windows[window];
  char dir[sizeText], tag[sizeText], free[sizeText];
  formatTotal(state.dirBytes, dir);
  formatTotal(state.taggedBytes, tag);
  formatTotal(state.freeBytes, free);
  char footer[4 * sizeText + lineBufferSize];
  if (state.unlisted > 0)
    std::snprintf(footer, sizeof footer, " dir:%s  tag:%s  %ld unlisted", dir, tag, static_cast<long>(state.unlisted));
  else
    std::snprintf(footer, sizeof footer, " dir:%s  tag:%s  left:%s", dir, tag, free);
  const int length = state.width + 1;
  int used = static_cast<int>(std::strlen(footer));
  if (used > length) used = length;
  std::memset(footer + used, ' ', static_cast<size_t>(length - used));
  footer[length] = 0;
  putText(state.left, state.bottomRow + 1, color(colorWindowBorders), footer);
}

}  // namespace

void setOutputToWindow(int window) {
  const WindowState& state = windows[window];
  setWindow(state.left, state.topRow, state.right, state.bottomRow);
}

void backToActiveWindow(int row) {
  setOutputToWindow(activeWindow);
  setActiveRow(row);
}

OutputWindowKept::OutputWindowKept() : OutputWindowKept(activeByThen) {}

OutputWindowKept::OutputWindowKept(int window) : window_(window), row_(activeRow()) {}

void OutputWindowKept::restore() {
  if (restored_) return;
  restored_ = true;
  setOutputToWindow(window_ == activeByThen ? activeWindow : window_);
  setActiveRow(row_);
}

void writeTaggedTotal(int window) {
  const OutputWindowKept kept(window);
  fullScreenWindow();
  // The whole footer again, not the number alone, as it is drawn from one
  // format.
  writeFooter(window);
}

void updateHoldZones() {
  holdZones.rowAbove = static_cast<int16_t>(windows[0].topRow - 1);
  holdZones.rowBelow = static_cast<int16_t>(windows[0].bottomRow + 1);
  for (int w = 0; w < 2; ++w) {
    const WindowState& state = windows[w];
    bool listed = state.lastIndex >= 0;
    holdZones.barColumn[w] = static_cast<int16_t>(state.right + 1);
    holdZones.thumbFirst[w] = listed ? state.thumbFirst : -1;
    holdZones.thumbLast[w] = listed ? state.thumbLast : -1;
  }
}

void formatLine(int window, int index, char* text) {
  FileRecord record;
  getShownRecord(window, index, record);
  formatRecord(record, text);
}

void drawLine(uint8_t colour, int window, int index) {
  int row = activeRow();
  bool barLine = colour == color(colorSelectedFile);
  FileRecord record;
  getShownRecord(window, index, record);
  char text[lineBufferSize];
  formatRecord(record, text);
  text[lineWidth] = 0;
  // The title line of a super directory follows the bar.
  if (barLine && isSuperDirectory(windows[window])) drawSuperTitle(window, index);
  uint8_t attribute = colour;
  if (record.tagged) attribute = barLine ? color(colorSelectedMarked) : color(colorMarkedFile);
  if (invisible(attribute)) {
    putText(0, row, color(colorNormalFile), text);
    gotoXY(0, row);
    if (barLine) {
      putChar(static_cast<uint8_t>(color(colorNormalFile) | 0x80), 16);
    } else {
      const PointerHidden hidden;
      Cell& cell = consoleGrid().at(screen.winTop + row, screen.winLeft);
      cell.ch = 16;
      consoleGrid().touch(screen.winTop + row);
    }
  } else {
    putText(0, row, attribute, text);
  }
  gotoXY(0, row);
}

namespace {

void paintList(int window) {
  WindowState& state = windows[window];
  CellGrid& grid = consoleGrid();
  bool marker = invisible(color(colorMarkedFile));
  int row = 0;
  char text[lineBufferSize];
  FileRecord record;
  for (int index = state.top; index <= state.lastIndex && row < state.rows; ++index, ++row) {
    getShownRecord(window, index, record);
    formatRecord(record, text);
    int screenRow = state.topRow + row;
    if (screenRow >= grid.rows) continue;
    uint8_t attribute = record.tagged && !marker ? color(colorMarkedFile) : color(colorNormalFile);
    Cell* cells = &grid.at(screenRow, state.left);
    for (int col = 0; col < lineWidth; ++col) cells[col] = Cell{static_cast<uint8_t>(text[col]), attribute};
    if (record.tagged && marker) cells[0].ch = 16;
    grid.touch(screenRow);
  }
  state.lastRow = static_cast<int16_t>(row - 1);
}

}  // namespace

void drawList(int window) {
  const PointerHidden hidden;
  paintList(window);
}

void drawWindow(int window) {
  WindowState& state = windows[window];
  WindowState& active = windows[activeWindow];
  if (active.lastIndex >= 0 && window != activeWindow) active.cursorRow = static_cast<int16_t>(activeRow());

  fullScreenWindow();
  int header = state.topRow - 2;
  char blanks[lineWidth + 1];
  std::memset(blanks, ' ', lineWidth);
  blanks[lineWidth] = 0;
  putText(state.left, header, color(colorNormalMessage), blanks);
  putText(state.left, header, color(colorNormalMessage), (" " + fileMask).c_str());
  putText(state.left + 14, header, color(colorHighlightedText), state.volumeLabel);
  putText(state.left + 32, header, color(colorNormalMessage), sortName(sortState.key));

  // A super directory's title names the directory of the entry under the bar.
  if (isSuperDirectory(state)) {
    drawSuperTitle(window, state.top + state.cursorRow);
  } else {
    drawTitle(window, state.path);
  }

  writeFooter(window);

  setOutputToWindow(window);
  if (state.showsMenu) return;
  if (state.lastIndex < 0) {
    screen.textAttr = 0x17;
    clearWindow();
    CellGrid& grid = consoleGrid();
    for (int row = 0; row < titleRows; ++row) {
      int screenRow = state.topRow + row;
      if (screenRow >= grid.rows) break;
      for (int col = 0; col < titleCols; ++col) grid.at(screenRow, state.left + col) = titlePicture[row][col];
      grid.touch(screenRow);
    }
    screen.textAttr = color(colorNormalFile);
  } else {
    clearWindow();
    drawList(window);
  }
  backToActiveWindow(active.cursorRow);
}

void drawTitle(int window, const char* text) {
  const WindowState& state = windows[window];
  // A text longer than the window is cut at its width rather than run over
  // the scroll bar and the other window's frame.
  char title[lineBufferSize + 1];
  int width = state.width;
  int length = static_cast<int>(std::strlen(text));
  if (length > width) length = width;
  int pad = (width - length) / 2;
  std::memset(title, ' ', static_cast<size_t>(width));
  std::memcpy(title + pad, text, static_cast<size_t>(length));
  title[width] = 0;

  const ScreenState saved = screen;
  fullScreenWindow();
  putText(state.left, state.topRow - 1, color(colorWindowBorders), title);
  setWindow(saved.winLeft, saved.winTop, saved.winRight, saved.winBottom);
  gotoXY(saved.curX, saved.curY);
}

void drawFrame(int window) {
  const WindowState& state = windows[window];
  const OutputWindowKept kept(window);
  uint8_t frame = color(colorWindowBorders);
  uint8_t edge = (color(colorWindowBorders) >> 4) & 0x07;
  fullScreenWindow();
  auto cell = [](int column, int line, uint8_t attribute, uint8_t ch) {
    gotoXY(column, line);
    putChar(attribute, ch);
  };
  char blanks[lineWidth + 2];
  std::memset(blanks, ' ', lineWidth + 1);
  blanks[lineWidth + 1] = 0;
  cell(state.left - 1, state.topRow - 2, edge, rightHalfBlock);
  cell(state.right + 1, state.topRow - 2, frame, ' ');
  cell(state.left - 1, state.topRow - 1, edge, rightHalfBlock);
  putString(frame, blanks);
  for (int line = state.bottomRow; line >= state.topRow; --line) {
    cell(state.left - 1, line, edge, rightHalfBlock);
    cell(state.right + 1, line, edge, fullBlock);
  }
  cell(state.left - 1, state.bottomRow + 1, edge, rightHalfBlock);
  putString(frame, blanks);
}

void drawScrollBar(int window, uint8_t colour) {
  WindowState& state = windows[window];
  if (state.lastIndex < 0) return;
  uint8_t thumb = colour ? colour : color(colorScrollBar);
  uint8_t c9 = color(colorWindowBorders);
  uint8_t track = static_cast<uint8_t>((c9 & 0x88) | ((c9 & 0x07) << 4) | ((c9 >> 4) & 0x07));

  int entries = state.lastIndex + 1;
  int length = ((state.lastRow + 1) * state.rows) / entries;
  if (length < 1) length = 1;
  if (state.top == 0) {
    state.thumbFirst = state.topRow;
    state.thumbLast = static_cast<int16_t>(state.topRow + length - 1);
  } else {
    int32_t last = state.topRow + (static_cast<int32_t>(state.top + state.lastRow + 1) * state.rows) / entries - 1;
    if (last > state.bottomRow)
      last = state.bottomRow;
    else if (last < state.topRow + length - 1)
      last = state.topRow + length - 1;
    state.thumbLast = static_cast<int16_t>(last);
    state.thumbFirst = static_cast<int16_t>(last - length + 1);
  }

  const OutputWindowKept kept;
  {
    const PointerHidden hidden;
    CellGrid& grid = consoleGrid();
    int column = state.right + 1;
    for (int line = state.topRow; line <= state.bottomRow && line < grid.rows; ++line) {
      bool onThumb = line >= state.thumbFirst && line <= state.thumbLast;
      grid.set(line, column, Cell{fullBlock, onThumb ? thumb : track});
    }
  }
  updateHoldZones();
}

int activateWindow(int window) {
  WindowState& target = windows[window];
  if (target.lastIndex < 0 || target.showsMenu) return 0;
  WindowState& current = windows[activeWindow];
  if (current.lastIndex >= 0 && !current.showsMenu) {
    int row = activeRow();
    if (row > current.lastRow) row = current.lastRow;
    if (row < 0) row = 0;
    current.cursorRow = static_cast<int16_t>(row);
    setOutputToWindow(activeWindow);
    setActiveRow(row);
    drawLine(color(colorNormalFile), activeWindow, current.top + row);
  }
  // A row kept from a taller screen (the line mode toggled while the window
  // was inactive) comes back within the list, so the bar shows the entry
  // the commands act on.
  if (target.cursorRow > target.lastRow) target.cursorRow = target.lastRow > 0 ? target.lastRow : 0;
  activeWindow = static_cast<int16_t>(window);
  setOutputToWindow(window);
  setActiveRow(target.cursorRow);
  drawLine(color(colorSelectedFile), window, target.top + target.cursorRow);
  setActiveRow(target.cursorRow);
  return 1;
}

void refreshScreen(int window, int modes) {
  if (modes & refreshLineMode) setLineMode();
  fullScreenWindow();
  screen.textAttr = color(colorNormalFile);
  if (modes & refreshReadLeft) loadWindow(windows[0].path, 0, 0);
  if (modes & refreshDrawLeft) {
    drawFrame(0);
    drawWindow(0);
    drawScrollBar(0, 0);
  }
  if ((modes & refreshReadRight) && windows[1].lastIndex >= 0) loadWindow(windows[1].path, 1, 0);
  if (modes & refreshDrawRight) {
    drawFrame(1);
    drawWindow(1);
    drawScrollBar(1, 0);
  }
  if (modes & refreshCommandBar) drawCommandBar();
  // The bar returns to the row `window` had, and a window that loses the bar
  // keeps its own row rather than taking the other's.
  WindowState& target = windows[window];
  int row = target.cursorRow;
  if (row > target.lastRow) row = target.lastRow;
  if (row < 0) row = 0;
  setOutputToWindow(activeWindow);
  if (window == activeWindow) {
    setActiveRow(row);
  } else {
    target.cursorRow = static_cast<int16_t>(row);
    setActiveRow(windows[activeWindow].cursorRow);
  }
  activateWindow(window);
}

void layoutWindows() {
  for (int w = 0; w < 2; ++w) {
    WindowState& state = windows[w];
    state.topRow = 4;
    state.bottomRow = static_cast<int16_t>(screen.screenRows - 2);
    state.rows = static_cast<int16_t>(screen.screenRows - 5);
    state.width = 38;
    state.left = static_cast<int16_t>(w == 0 ? 1 : 41);
    state.right = static_cast<int16_t>(w == 0 ? 38 : 78);
    state.lastIndex = -1;
  }
}
