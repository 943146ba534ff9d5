// The form programs' field editor on the headless screen: what the buffer
// holds, what the field shows and where the cursor stands after scripted
// keys.
#include "ui/fieldeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/formscreen.h"

namespace {

constexpr uint8_t editAttr = 0x4F;

// What one editField call left behind: the key that ended it, the buffer afterwards and the screen
// cursor's column.
struct Edited {
  KeyCode key = 0;
  std::string text;
  int cursorCol = -1;
};

class FieldEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { openFormScreen(); }

  // Edits text with keys; the last key should end editing.
  static Edited edit(std::string text, int maxLength, int width, uint8_t mode, const std::vector<KeyCode>& keys,
                     FieldKeys keySet = FieldKeys::installer, int column = 13, int row = 5) {
    // Scripted before editField runs, since it reads keys itself until one ends editing.
    consoleScriptKeys(keys);
    Edited result;
    // Edits the local copy in place and returns the ending key; the caller's string is untouched
    // because text is taken by value.
    result.key = editField(text, maxLength, width, column, row, mode, editAttr, keySet);
    result.text = text;
    result.cursorCol = consoleGrid().cursorCol;
    return result;
  }
};

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<KeyCode> repeat(KeyCode key, int times) { return std::vector<KeyCode>(static_cast<size_t>(times), key); }

TEST_F(FieldEditorTest, ScrollsSidewaysWithTheCursorAndBack) {
  // Typing fills the 24 columns; the cursor moving on to the 25th place
  // scrolls the view one column.
  const std::string typedText = "ABCDEFGHIJKLMNOPQRSTUVWX";
  // 24 letters in 24 columns leave the cursor at index 24, one past the view, so the offset
  // becomes 1: the cells show B to X and a blank, and the cursor stands at 13 + 23 = 36.
  Edited e = edit("", 63, 24, fieldText, keysOf(typedText) + std::vector<KeyCode>{keyTab});
  EXPECT_EQ(e.key, keyTab);
  // The buffer keeps its maxLength of 63: 24 letters and 39 blanks.
  EXPECT_EQ(e.text, typedText + std::string(39, ' '));
  EXPECT_EQ(cells(5, 13, 24), "BCDEFGHIJKLMNOPQRSTUVWX ");
  EXPECT_EQ(e.cursorCol, 13 + 23);
  for (int col = 13; col < 37; ++col) EXPECT_EQ(consoleGrid().at(5, col).attr, editAttr) << col;

  // Right 25 times shows C to Z; Left to the view's first column, then
  // once more: the view follows one column.
  e = edit(typedText + "YZ", 63, 24, fieldText,
           repeat(keyRight, 25) + repeat(keyLeft, 24) + std::vector<KeyCode>{keyEsc});
  // 25 Rights over 26 letters put the cursor at 25 and the offset at 2; 24 Lefts bring the cursor
  // to 1, below the offset, so the view follows back to 1, showing B to Y with the cursor in
  // column 13.
  EXPECT_EQ(e.key, keyEsc);
  EXPECT_EQ(cells(5, 13, 24), "BCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(e.cursorCol, 13);
}

// Each buffer is as long and as wide as its text, so nothing scrolls and buffer position p shows
// at column 13 + p.
TEST_F(FieldEditorTest, TypingAndInsertingAtTheEndOfTheBuffer) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<KeyCode> keys;
    std::string expected;
    int cursor;  // position in the buffer at the end
  };
  const std::vector<Case> cases = {
      {"the last place is replaced again and again", "abc", keysOf("xyzw"), "xyw", 2},
      {"Right at the last place changes nothing", "abc", {keyRight, keyRight, keyRight, keyRight}, "abc", 2},
      {"insert in a full buffer loses the last character", "abcd", {keyIns, 'X'}, "Xabc", 1},
      {"Ins twice is overwrite again", "abcd", {keyIns, keyIns, 'X'}, "Xbcd", 1},
      {"Right does not insert", "abcd", {keyIns, keyRight, 'X'}, "aXbc", 2},
      {"Del pulls the rest left", "abcd", {keyRight, keyDel}, "acd ", 1},
      {"Backspace deletes left of the cursor", "abcd", {keyRight, keyRight, keyBackspace}, "acd ", 1},
      {"Backspace at the start does nothing", "abcd", {keyBackspace}, "abcd", 0},
      {"Left at the start does nothing", "abcd", {keyLeft, 'X'}, "Xbcd", 1},
      {"a period first starts on the second character", ".ext", {'X'}, ".Xxt", 2},
      {"keys without a character are ignored", "ab", {keyF7, keyAltP, 127, 200, 'Z'}, "Zb", 1},
  };
  // Enter is appended so every case ends on the same key, which is then checked.
  for (const Case& c : cases) {
    Edited e = edit(c.text, static_cast<int>(c.text.size()), static_cast<int>(c.text.size()), fieldText,
                    c.keys + std::vector<KeyCode>{keyEnter});
    EXPECT_EQ(e.key, keyEnter) << c.name;
    EXPECT_EQ(e.text, c.expected) << c.name;
    EXPECT_EQ(e.cursorCol, 13 + c.cursor) << c.name;
    EXPECT_EQ(cells(5, 13, static_cast<int>(c.text.size())), c.expected) << c.name;
  }
}

// First case traced: Right moves to index 1 of "2500", Backspace and Del do nothing, the blank
// types 0 there (cursor 2), x is ignored, and 7 lands on index 2, giving "2070" with the cursor at
// 3.
TEST_F(FieldEditorTest, NumericAndCapitalsModes) {
  struct Case {
    const char* name;
    std::string text;
    uint8_t mode;
    std::vector<KeyCode> keys;
    std::string expected;
    int cursor;
  };
  const std::vector<Case> cases = {
      {"Backspace and Del do nothing, a blank types 0, a letter is ignored", "2500", fieldNumeric,
       {keyRight, keyBackspace, keyDel, ' ', 'x', '7'}, "2070", 3},
      {"Right over a leading blank makes it 0", " 100", fieldNumeric, {keyRight, '5'}, "0500", 2},
      {"a period jumps past the first period", "12.34", fieldNumeric, {'.', '9'}, "12.94", 4},
      {"typing onto a period steps over it", "12.34", fieldNumeric, {keyRight, '8', '9'}, "18.94", 4},
      {"a digit is refused on a period", "5..", fieldNumeric, {keyRight, '7'}, "5..", 2},
      {"Left over a period moves two places", "12.34", fieldNumeric, {'.', keyLeft, '9'}, "19.34", 3},
      {"Left does not move from behind a leading period", ".5", fieldNumeric, {keyLeft}, ".5", 1},
      {"capitals", "abc", fieldCapitals, {'x', 'y', '1'}, "XY1", 2},
      {"no capitals", "abc", fieldText, {'x', 'Y'}, "xYc", 2},
  };
  for (const Case& c : cases) {
    Edited e = edit(c.text, static_cast<int>(c.text.size()), static_cast<int>(c.text.size()), c.mode,
                    c.keys + std::vector<KeyCode>{keyTab});
    EXPECT_EQ(e.text, c.expected) << c.name;
    EXPECT_EQ(e.cursorCol, 13 + c.cursor) << c.name;
  }
}

TEST_F(FieldEditorTest, EscReturnsWithTheTypedTextInTheBuffer) {
  // "old" padded to 5 and typed over gives "new" and two blanks, kept although Esc ended editing.
  Edited e = edit("old", 5, 5, fieldText, {'n', 'e', 'w', keyEsc});
  EXPECT_EQ(e.key, keyEsc);
  EXPECT_EQ(e.text, "new  ");
}

TEST_F(FieldEditorTest, EachProgramEndsOnItsOwnKeys) {
  // Keys that end editing under both key sets; each is sent alone and must come back as the
  // result.
  const std::vector<KeyCode> both = {keyTab, keyShiftTab, keyEnter, keyEsc, keyHome, keyEnd, keyUp,
                                     keyDown, keyPgUp, keyPgDn, keyF1, keyF5, keyF9};
  for (KeyCode key : both) {
    EXPECT_EQ(edit("a", 1, 1, fieldText, {key}, FieldKeys::installer).key, key) << key;
    EXPECT_EQ(edit("a", 1, 1, fieldText, {key}, FieldKeys::menuEditor).key, key) << key;
  }
  EXPECT_EQ(edit("a", 1, 1, fieldText, {keyF3}, FieldKeys::installer).key, keyF3);
  // F3 is no key of the menu editor; Ctrl-N and Ctrl-U are no text there.
  Edited e = edit("ab", 2, 2, fieldText, {keyF3, keyCtrlN}, FieldKeys::menuEditor);
  // F3 left no mark and Ctrl-N ended editing, the text still "ab".
  EXPECT_EQ(e.key, keyCtrlN);
  EXPECT_EQ(e.text, "ab");
  // 21 is the control code Ctrl-U produces; the menu editor hands it back too.
  EXPECT_EQ(edit("ab", 2, 2, fieldText, {21}, FieldKeys::menuEditor).key, 21);
  // In the installer they are neither.
  e = edit("ab", 2, 2, fieldText, {keyCtrlN, 21, keyEnd}, FieldKeys::installer);
  // Ctrl-N and 21 are neither typed nor ending there, so End is the first key that ends.
  EXPECT_EQ(e.key, keyEnd);
  EXPECT_EQ(e.text, "ab");
}

TEST_F(FieldEditorTest, TheMenuEditorTakesControlAndHighCharactersAsGlyphs) {
  // The 10 among the keys leaves no character, while 1, 0x82 and 0xFF are stored as they are; Del
  // at index 3 only pulls blanks, and z lands there.
  Edited e = edit("", 6, 6, fieldText, {1, 10, 0x82, 0xFF, keyDel, 'z', keyEnter}, FieldKeys::menuEditor);
  EXPECT_EQ(e.text, std::string("\x01\x82\xFFz  "));
  EXPECT_EQ(cells(5, 13, 6), std::string("\x01\x82\xFFz  "));
  // The installer takes none of these, so the buffer stays blank.
  e = edit("", 3, 3, fieldText, {1, 0x82, keyEnter}, FieldKeys::installer);
  EXPECT_EQ(e.text, "   ");
}

TEST_F(FieldEditorTest, AFieldPastTheScreenEdgeIsRefused) {
  Edited e = edit("value", 63, 24, fieldText, {keyTab}, FieldKeys::installer, 54, 4);
  EXPECT_EQ(e.key, keyTab);  // 54 + 24 = 78: fits
  // A marker in the first cell the refused field would cover shows that nothing is drawn there.
  consoleGrid().set(7, 57, Cell{'#', 0x07});
  // 57 + 24 = 81 runs past the 80 columns: Esc comes back with buffer and screen untouched.
  e = edit("value", 63, 24, fieldText, {keyTab}, FieldKeys::installer, 57, 7);
  EXPECT_EQ(e.key, keyEsc);
  EXPECT_EQ(e.text, "value");
  EXPECT_EQ(consoleGrid().at(7, 57), (Cell{'#', 0x07}));
  EXPECT_EQ(consoleStarvedReads(), 0);
  // A field of no length is refused the same way, with no keys scripted at all.
  EXPECT_EQ(edit("", 0, 0, fieldText, {}).key, keyEsc);
}

}  // namespace

namespace {

// A paste is typed into the field being edited; what the field does not
// take (a paste after it has ended) is nobody's.
TEST_F(FieldEditorTest, APasteIsTypedIntoTheField) {
  // A paste, Enter and a second paste are queued in that order.
  consoleScriptPaste("ed -s");
  consoleScriptKeys({keyEnter});
  consoleScriptPaste("TDy");
  std::string text = "vi";
  // The paste types over "vi" and the buffer is padded with blanks to its length of 10.
  EXPECT_EQ(editField(text, 10, 10, 13, 5, 0, editAttr, FieldKeys::installer), keyEnter);
  EXPECT_EQ(text, "ed -s     ");
  // The second paste, left over when Enter ended editing, leaves no pending key.
  EXPECT_FALSE(consoleKeyAvailable());
}

}  // namespace
