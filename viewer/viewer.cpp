#include "viewer/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "filecmds/copyengine.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/context.h"

namespace {

constexpr int32_t bufferSize = static_cast<int32_t>(copyBufferSize);
constexpr int32_t halfBuffer = bufferSize / 2;
constexpr int lineBytes = 80;  // the margin a line movement makes sure of
constexpr int hexBytes = 16;
constexpr int searchMax = 80;

// One call's state. The file's bytes live in the program's copy buffer, the
// only 8 KB of it ever held; top and lastShown are indexes into it.
struct ViewerState {
  uint16_t handle = 0;
  int32_t fileSize = 0;
  int32_t bufStart = -1;  // file offset of buffer[0]; -1 before the first read
  int32_t bufLast = -1;   // last valid index
  int32_t top = 0;
  int32_t lastShown = -1;
  int lastRowDrawn = 0;
  int hscroll = 0;
  bool hexMode = false;
  char searchText[searchMax + 1] = {};
  int searchLength = 0;
  int32_t endTextPos = 0;
  int32_t endHexPos = 0;
  int firstRow = 1, lastRow = 23;  // the text area
  WheelRepeat wheel;               // lines a wheel notch still has to move
};

ViewerState v;
uint8_t* const buffer = copyBuffer;

int pageRows() { return v.lastRow - v.firstRow + 1; }
int32_t filePos(int32_t index) { return v.bufStart + index; }
int32_t fileLast() { return v.fileSize - 1; }
bool moreInFile() { return filePos(v.bufLast) < fileLast(); }
// pos + count, at most the last byte; without passing 32 bits near 2 GB.
int32_t ahead(int32_t pos, int32_t count) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{pos} + count, fileLast()));
}

// The key bar and, below the text, where each command sits on it.
std::string keyBar() {
  return std::string(" [Esc]  [Home]  [End]  [PgUp]  [PgDn]  [") + '\x18' + "]  [" + '\x19' + "]  [" +
         '\x1B' + "]  [" + '\x1A' + "]  Find  Again  Hex/Text";
}
constexpr char mouseMap[] =
    " xxxxx  aaaaaa  bbbbb  cccccc  dddddd  eee  fff  ggg  hhh  iiii  jjjjj  kkkkkkkk";
constexpr KeyCode mouseCommands[] = {keyHome, keyEnd, keyPgUp, keyPgDn, keyUp, keyDown,
                                     keyLeft, keyRight, 'f', 'a', 'H'};

KeyCode commandAt(int column) {
  if (column < 0 || column >= 80) return 0;
  const char letter = mouseMap[column];
  if (letter == 'x') return keyEsc;
  if (letter >= 'a' && letter <= 'k') return mouseCommands[letter - 'a'];
  return 0;
}

// --- Loading ----------------------------------------------------------------

// Reads up to 8 KB at start into the buffer; the bytes read, none past the
// size the directory gave (a file larger than 2 GB shows its first 2 GB).
int32_t readAt(int32_t start) {
  uint32_t position = 0;
  uint16_t done = 0;
  if (dosSeek(v.handle, start, seekSet, position) != dosOk ||
      dosRead(v.handle, buffer, static_cast<uint16_t>(bufferSize), done) != dosOk)
    return 0;
  return std::min<int32_t>(done, v.fileSize - start);
}

// Reads the 8 KB window from newStart, keeping top and lastShown on the
// same file bytes.
void readWindow(int32_t newStart) {
  const int32_t count = v.fileSize > 0 ? readAt(newStart) : 0;
  if (v.bufStart >= 0) {
    v.top += v.bufStart - newStart;
    v.lastShown += v.bufStart - newStart;
  }
  v.bufStart = newStart;
  v.bufLast = count - 1;
}

// Makes sure file offsets from..to are in the buffer; a new window holds
// about 4 KB before from and 4 KB after it, or ends at to when that would
// leave to out and the range fits.
void ensureBuffer(int32_t from, int32_t to) {
  if (v.fileSize <= 0) return;
  if (v.bufStart >= 0 && v.bufStart <= from && v.bufStart + v.bufLast >= to) return;
  int32_t newStart = std::max(from - halfBuffer, 0);
  if (int64_t{to} > int64_t{newStart} + bufferSize - 1 && to - from <= bufferSize - 1)
    newStart = to - (bufferSize - 1);
  readWindow(newStart);
}

// --- Drawing ----------------------------------------------------------------

// Text goes straight into the cells, characters only: the text area keeps
// its colours.
void putText(int row, int column, uint8_t ch) {
  CellGrid& grid = consoleGrid();
  if (row >= grid.rows || column >= grid.cols) return;
  grid.at(row, column).ch = ch;
  grid.touch(row);
}

void padRow(int row, int from) {
  for (int k = from; k < 80; ++k) putText(row, k, ' ');
}

void clearRows(int first, int last) {
  CellGrid& grid = consoleGrid();
  for (int row = first; row <= last && row < grid.rows; ++row)
    for (int k = 0; k < 80; ++k) grid.set(row, k, Cell{' ', color(colorAppsText)});
}

// One text line from index from up to its line feed or the end of the
// data, on one row, with hscroll columns hidden. Returns the index of the
// last byte processed (the line feed when there is one).
int32_t drawTextRow(int row, int32_t from) {
  int c = 0, k = 0;
  const auto emit = [&](uint8_t ch) {
    if (c >= v.hscroll && k < 80) putText(row, k++, ch);
    ++c;
  };
  int32_t i = from;
  for (; i <= v.bufLast; ++i) {
    const uint8_t b = buffer[i];
    if (b == '\n') break;
    if (b == '\r') continue;
    if (b == '\t') {
      do emit(' ');
      while (c % 8 != 0);
    } else {
      emit(b);
    }
  }
  padRow(row, k);
  return std::min(i, v.bufLast);
}

// One hex row of up to 16 bytes from index from.
int32_t drawHexRow(int row, int32_t from) {
  const int32_t last = std::min(from + hexBytes - 1, v.bufLast);
  char offset[16];
  std::snprintf(offset, sizeof offset, "%6lX: ", static_cast<unsigned long>(filePos(from)));
  std::string line = offset;
  std::string glyphs;
  for (int32_t i = from; i < from + hexBytes; ++i) {
    if (i <= last) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02X ", buffer[i]);
      line += digits;
      glyphs += static_cast<char>(buffer[i]);
    } else {
      line += "   ";
      glyphs += ' ';
    }
  }
  line += "  " + glyphs + "      ";
  int k = 0;
  for (size_t c = static_cast<size_t>(v.hscroll); c < line.size() && k < 80; ++c)
    putText(row, k++, static_cast<uint8_t>(line[c]));
  padRow(row, k);
  return last;
}

// Draws the page from top; true when it stopped at the end of the buffer
// while the file goes on.
bool paintPage() {
  int32_t i = v.top;
  v.lastShown = v.top - 1;
  v.lastRowDrawn = v.firstRow - 1;
  bool lineOpen = false;  // the last row drawn ended without its line feed
  for (int row = v.firstRow; row <= v.lastRow && i <= v.bufLast; ++row) {
    v.lastShown = v.hexMode ? drawHexRow(row, i) : drawTextRow(row, i);
    v.lastRowDrawn = row;
    lineOpen = v.hexMode ? v.lastShown - i + 1 < hexBytes : buffer[v.lastShown] != '\n';
    i = v.lastShown + 1;
  }
  clearRows(v.lastRowDrawn + 1, v.lastRow);
  return i > v.bufLast && moreInFile() && (v.lastRowDrawn < v.lastRow || lineOpen);
}

// A page cut short by the end of the buffer is read again from its first
// byte, which gives it the whole 8 KB.
void drawPage() {
  const PointerHidden hidden;
  if (paintPage() && v.top > 0) {
    readWindow(filePos(v.top));
    paintPage();
  }
}

void writeAt(int column, int row, uint8_t attribute, const std::string& text) {
  gotoXY(column, row);
  putString(attribute, text.c_str());
}

void drawPercentage() {
  uint64_t percent = 0;
  if (v.fileSize > 0) {
    // 64 bits: a 32-bit product would wrap for files past 42 MB.
    const int64_t shown = std::max<int64_t>(int64_t{v.bufStart} + v.lastShown + 1, 0);
    percent = static_cast<uint64_t>(shown) * 100 / static_cast<uint64_t>(v.fileSize);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%3lu%% through ", static_cast<unsigned long>(percent));
  writeAt(67, v.lastRow + 1, color(colorMarkedFile), text);
}

void drawStatusLine(const char* name) {
  const int length = static_cast<int>(std::strlen(name));
  const int blanks = 40 - (length + 8) / 2;
  std::string line(static_cast<size_t>(std::max(blanks, 0)), ' ');
  line += "Viewing ";
  line += name;
  if (line.size() < 67) line.resize(67, ' ');
  line.resize(80, ' ');
  writeAt(0, v.lastRow + 1, color(colorMarkedFile), line);
  drawPercentage();
}

// --- Movement -----------------------------------------------------------------

// The index of the first byte of the line holding index i (at most back to
// the buffer's first byte).
int32_t lineStart(int32_t i) {
  while (i > 0 && buffer[i - 1] != '\n') --i;
  return i;
}

void scrollArea(bool down) {
  const PointerHidden hidden;
  if (down)
    scrollDown(0, v.firstRow, 79, v.lastRow, color(colorAppsText));
  else
    scrollUp(0, v.firstRow, 79, v.lastRow, color(colorAppsText));
}

// Returns true when the page still has to be drawn.
bool lineUp() {
  if (filePos(v.top) <= 0) return false;
  ensureBuffer(std::max(filePos(v.top) - lineBytes, 0), filePos(v.lastShown));
  const bool full = v.lastRowDrawn >= v.lastRow;
  if (v.hexMode) {
    // Rows that do not start 16 bytes apart from the first byte are drawn
    // afresh from it rather than scrolled over one another.
    if (filePos(v.top) < hexBytes) {
      v.top = -v.bufStart;
      return true;
    }
    v.top -= hexBytes;
    const int rows = full ? pageRows() : v.lastRowDrawn - v.firstRow + 2;
    v.lastShown = std::min(v.top + rows * hexBytes - 1, v.bufLast);
  } else {
    // A page wider than the window has no last line feed in it to go back
    // to: it is drawn afresh.
    if (v.lastShown > v.bufLast) {
      v.top = lineStart(v.top - 1);
      return true;
    }
    if (full) {
      int32_t j = v.lastShown - 1;
      while (j >= v.top && buffer[j] != '\n') --j;
      v.lastShown = j;
    }
    v.top = lineStart(v.top - 1);
  }
  if (!full) ++v.lastRowDrawn;
  scrollArea(true);
  const PointerHidden hidden;
  if (v.hexMode)
    drawHexRow(v.firstRow, v.top);
  else
    drawTextRow(v.firstRow, v.top);
  return false;
}

// Returns true when the page still has to be drawn.
bool lineDown() {
  if (filePos(v.lastShown) >= fileLast()) return false;
  ensureBuffer(filePos(v.top), ahead(filePos(v.lastShown), lineBytes));
  if (v.hexMode) {
    v.top += hexBytes;
  } else {
    int32_t j = v.top;
    while (j <= v.bufLast && buffer[j] != '\n') ++j;
    if (j <= v.bufLast) v.top = j + 1;
    // The line after a page wider than the window is not in it.
    if (v.lastShown >= v.bufLast) return true;
  }
  scrollArea(false);
  if (v.lastShown < v.bufLast) {
    const PointerHidden hidden;
    v.lastShown = v.hexMode ? drawHexRow(v.lastRow, v.lastShown + 1) : drawTextRow(v.lastRow, v.lastShown + 1);
    v.lastRowDrawn = v.lastRow;
  }
  return false;
}

void pageUp() {
  ensureBuffer(std::max(filePos(v.top) - pageRows() * lineBytes, 0), filePos(v.lastShown));
  if (v.hexMode) {
    v.top = std::max(filePos(v.top) - pageRows() * hexBytes, 0) - v.bufStart;
    v.top = std::max(v.top, 0);
    return;
  }
  // Back over the page's worth of line starts before top.
  for (int n = 0; n < pageRows() && v.top > 0; ++n) v.top = lineStart(v.top - 1);
}

bool pageDown() {
  if (filePos(v.lastShown) >= fileLast()) return false;
  const int32_t from = std::min(filePos(v.lastShown) + 1, fileLast());
  ensureBuffer(from, ahead(filePos(v.lastShown), pageRows() * lineBytes));
  v.top = v.lastShown + 1;
  return true;
}

void goHome() {
  ensureBuffer(0, 0);
  v.top = -v.bufStart;
}

void goEnd() {
  if (v.fileSize <= 0) return;
  const int32_t position = v.hexMode ? v.endHexPos : v.endTextPos;
  ensureBuffer(position, fileLast());
  v.top = position - v.bufStart;
}

// Where the last text page starts: R - 2 line feeds back from the end (the
// file's own last line feed not counted).
int32_t lastTextPage() {
  if (v.fileSize <= 0) return 0;
  ensureBuffer(std::max(fileLast() - pageRows() * lineBytes, 0), fileLast());
  int32_t j = std::min(fileLast() - v.bufStart, v.bufLast);
  if (j >= 0 && buffer[j] == '\n') --j;
  for (int count = 0; j >= 0; --j) {
    if (buffer[j] == '\n' && ++count == pageRows()) return filePos(j + 1);
  }
  return v.bufStart;
}

// --- Search -------------------------------------------------------------------

uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }

// Index of the first match in buffer[0..count-1], or -1.
int32_t findInBuffer(int32_t count) {
  const auto* text = reinterpret_cast<const uint8_t*>(v.searchText);
  const int32_t length = v.searchLength;
  for (int32_t i = 0; i + length <= count; ++i) {
    int n = 0;
    while (n < length && upper(buffer[i + n]) == text[n]) ++n;
    if (n == length) return i;
  }
  return -1;
}

void search() {
  writeAt(0, v.lastRow + 1, static_cast<uint8_t>(color(colorSelectionBoxes) | 0x80), "** Searching **");
  consoleFlush();
  // From the line feed that ends the first line shown, so that a search
  // again finds the next line with the text.
  int32_t j = v.top;
  while (j <= v.bufLast && buffer[j] != '\n') ++j;
  int64_t start = filePos(j);
  int32_t match = -1;
  while (start < v.fileSize) {
    const int32_t done = readAt(static_cast<int32_t>(start));
    v.bufStart = static_cast<int32_t>(start);
    v.bufLast = done - 1;
    if (done == 0 || done < v.searchLength) break;
    match = findInBuffer(done);
    if (match >= 0) break;
    start += done - v.searchLength + 1;
  }
  if (match < 0) {
    goEnd();
    return;
  }
  v.top = lineStart(match);
  if (v.top == 0 && v.bufStart > 0) {
    // The line began before this read: read around the match to find it.
    const int32_t at = filePos(match);
    readWindow(std::max(at - halfBuffer, 0));
    v.top = lineStart(at - v.bufStart);
  }
}

// Returns true when the text was ended with Enter.
bool editSearchText() {
  writeAt(0, v.lastRow + 1, color(colorMarkedFile), "Find:");
  std::memset(v.searchText, ' ', searchMax);
  v.searchText[searchMax] = 0;
  setCursorVisible(true);
  const KeyCode key = lineEdit(v.searchText, searchMax, 15, 5, v.lastRow + 1, color(colorSelectionBoxes), false);
  setCursorVisible(false);
  v.searchLength = lineEditCursor;
  v.searchText[v.searchLength] = 0;
  for (int i = 0; i < v.searchLength; ++i)
    v.searchText[i] = static_cast<char>(upper(static_cast<uint8_t>(v.searchText[i])));
  return key == keyEnter;
}

// --- Commands -------------------------------------------------------------------

// The next command: a button on the key bar gives the command under it
// after 220 ms, so a held button repeats about four times a second; else a
// key. Blocks while neither comes.
KeyCode waitCommand() {
  if (KeyCode key = takeWheelKey(v.wheel)) return key;
  for (;;) {
    const int buttons = mousePoll();
    // The wheel scrolls the text as Up and Down do, wherever the pointer is.
    if (KeyCode key = startWheelKey(v.wheel)) return key;
    if (buttons != 0 && mouse.mouseRow == 0) {
      delayMs(220);
      const KeyCode command = commandAt(mouse.mouseCol);
      if (command != 0) return command;
    }
    if (keyAvailable()) return readKey();
    consoleWaitInput(-1);
  }
}

// dosOk, or why the file cannot be shown.
uint16_t openFile(const char* path) {
  DosSearchRec rec;
  if (dosFindFirst(path, attrReadOnly | attrHidden | attrSystem | attrArchive, rec) != dosOk) return errFileNotFound;
  dosFindClose(rec);
  if (uint16_t err = dosOpen(path, openRead, v.handle)) return err;
  // The viewer's positions are 32-bit: a larger file shows its first 2 GB.
  v.fileSize = static_cast<int32_t>(std::min<int64_t>(rec.size, INT32_MAX));
  return dosOk;
}

// Acts on one command; false for Esc.
bool act(KeyCode key, const char* name) {
  switch (key) {
    case keyEsc: return false;
    case keyHome: goHome(); break;
    case keyEnd: goEnd(); break;
    case keyUp:
      if (!lineUp()) return true;
      break;
    case keyDown:
      if (!lineDown()) return true;
      break;
    case keyPgUp: pageUp(); break;
    case keyPgDn:
      if (!pageDown()) return true;
      break;
    case keyLeft:
      if (v.hscroll < 10) return true;
      v.hscroll -= 10;
      break;
    case keyRight: v.hscroll += 10; break;
    case keyCtrlLeft: v.hscroll = 0; break;
    case 'H':
    case 'h':
      if (v.hexMode) v.top = lineStart(v.top);
      v.hexMode = !v.hexMode;
      break;
    case 'F':
    case 'f': {
      const bool entered = editSearchText();
      drawStatusLine(name);
      if (!entered) return true;
      search();
      break;
    }
    case 'A':
    case 'a': search(); break;
    case keyCtrlZ: consoleStop(); return true;
    default: return true;
  }
  drawPage();
  if (key == 'F' || key == 'f' || key == 'A' || key == 'a') drawStatusLine(name);
  return true;
}

}  // namespace

void viewFile(const char* fullPath) {
  v = ViewerState{};
  // A file the user may not read is there all the same: DOS says so.
  if (const uint16_t err = openFile(fullPath)) {
    messageLine(err == errAccessDenied ? "Access denied. Press any key to continue."
                                       : "File not found. Press any key to continue.",
                true);
    return;
  }
  v.lastRow = screen.screenRows - 2;

  fullScreenWindow();
  screen.textAttr = color(colorAppsText);
  clearWindow();
  v.endTextPos = lastTextPage();
  v.endHexPos = std::max(v.fileSize - pageRows() * hexBytes, 0);

  readWindow(0);
  v.top = 0;
  writeAt(0, 0, color(colorMarkedFile), keyBar());
  drawStatusLine(fullPath);
  drawPage();
  mouse.mouseHoldMode = 1;

  for (;;) {
    drawPercentage();
    if (!act(waitCommand(), fullPath)) break;
  }

  screen.textAttr = color(colorNormalFile);
  mouse.mouseHoldMode = 0;
  dosClose(v.handle);
}
