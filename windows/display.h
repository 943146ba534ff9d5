// Painting the directory windows: frame, header row, title line, file lines,
// footer, scroll bar, the title picture of an empty window, the selection
// bar between the windows, and the refresh by mode bits.
#pragma once

#include <cstdint>

// A formatted line: 38 characters for ordinary entries, longer only for
// sizes past 7 digits (the painters cut every line at 38).
constexpr int lineWidth = 38;
constexpr int lineBufferSize = 64;

// refreshScreen mode bits.
enum : int {
  refreshLineMode = 1,
  refreshReadLeft = 2,
  refreshDrawLeft = 4,
  refreshReadRight = 8,
  refreshDrawRight = 16,
  refreshCommandBar = 32,
  refreshDrawBoth = refreshDrawLeft | refreshDrawRight,
  refreshReadBoth = refreshReadLeft | refreshDrawLeft | refreshReadRight | refreshDrawRight,
  refreshEverything = refreshLineMode | refreshReadBoth | refreshCommandBar,
};

// The bits that read window `window` (0 or 1) again and draw it.
constexpr int refreshReadWindow(int window) {
  return window == 0 ? refreshReadLeft | refreshDrawLeft : refreshReadRight | refreshDrawRight;
}

// Builds the line of record `index` of `window` into text (lineBufferSize).
void formatLine(int window, int index, char* text);
// Paints the record's line at column 0 of activeRow in the current output
// window; colour is colors5 (no bar) or colors6 (the bar).
void drawLine(uint8_t colour, int window, int index);
// Paints rows 0 to rows - 1 from record `top` on, straight into cell
// memory; sets lastRow.
void drawList(int window);
// Header row, title line, footer, and the list or the title picture.
void drawWindow(int window);
// Frame columns and the blank title and footer lines.
void drawFrame(int window);
// The title line: text centred over the window's width (cut to it) in
// colors9. Leaves the output window and cursor as found.
void drawTitle(int window, const char* text);
// Computes and paints the scroll bar; colour 0 means colors14.
void drawScrollBar(int window, uint8_t colour);
// Moves the selection bar into the window; 0 when it holds no listing or
// shows the application menu.
int activateWindow(int window);
// Re-reads and repaints by the refresh* bits, then activates `window`.
void refreshScreen(int window, int modes);

// Both windows' interiors, 38 columns from row 4 to the row above the
// footer of a screen of screenRows, with no listing.
void layoutWindows();

// Shared by the window routines.
// Sets the output window to the window's interior.
void setOutputToWindow(int window);
// Output window back on the active window, cursor at column 0 of row.
void backToActiveWindow(int row);

// For drawing outside a window (the message line, frames, footers, the
// command bar) without losing the bar: takes the cursor's row now, and when
// it goes out of scope, or at restore() when more is drawn in the window
// after, sets the output window back with the cursor at column 0 of it.
class OutputWindowKept {
 public:
  // Back to the window that is active by then.
  OutputWindowKept();
  // Back to `window`.
  explicit OutputWindowKept(int window);
  ~OutputWindowKept() { restore(); }
  OutputWindowKept(const OutputWindowKept&) = delete;
  OutputWindowKept& operator=(const OutputWindowKept&) = delete;

  int row() const { return row_; }
  void restore();

 private:
  static constexpr int activeByThen = -1;
  int window_;
  int row_;
  bool restored_ = false;
};
// Rewrites the window's footer with its new "tag:" total.
void writeTaggedTotal(int window);
// The screen library's hold zones from both WindowStates.
void updateHoldZones();
