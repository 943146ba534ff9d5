// The edit buffer behind both editors, without a screen: the text, the
// cursor and the view after a row of keys, through each caller's key map.
#include "ui/editbuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/fieldeditor.h"

namespace {

// Each byte of text becomes one key press, so typed("XY") presses X and then Y.
std::vector<KeyCode> typed(const std::string& text) { return {text.begin(), text.end()}; }

// Chains key sequences: a arrives as a copy and b is appended to it, so
// std::vector<KeyCode>{keyIns} + typed("X") yields Ins followed by X.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n presses of one key, as in times(25, 'a') to type past a 24-column view.
std::vector<KeyCode> times(int n, KeyCode key) { return std::vector<KeyCode>(static_cast<size_t>(n), key); }

// One scenario: a buffer of length characters seen through width columns, fed keys through map,
// then checked against the text, cursor index and view offset it should end with.
struct Case {
  const char* name;
  const EditKeyMap* map;
  std::string text;
  // The buffer's fixed size: every key must leave exactly this many characters, so an insert drops
  // the last one and a delete pads with a blank.
  int length;
  int width;
  uint8_t mode;
  std::vector<KeyCode> keys;
  std::string expected;  // the text without its trailing blanks
  int cursor;
  int offset;
};

// Drops trailing blanks; for a text of blanks only, find_last_not_of gives npos and npos + 1 wraps
// to 0, so the result is empty.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// The offsets follow from keeping the cursor in view: End on 20 characters through 8 columns puts
// the cursor at 20 and the offset at 20 - 8 + 1 = 13, and 24 Lefts from cursor 25 at offset 2 pull
// the offset down to the cursor's 1.
TEST(EditBuffer, KeysThroughEachCallersMap) {
  const EditKeyMap* line = &lineEditKeys;
  const EditKeyMap* installer = &fieldEditKeys(FieldKeys::installer);
  const EditKeyMap* menu = &fieldEditKeys(FieldKeys::menuEditor);
  const Case cases[] = {
      {"typing overwrites", line, "abcdef", 10, 10, editPlain, typed("XY"), "XYcdef", 2, 0},
      {"Ins inserts, the last character lost", line, "abcde", 5, 5, editPlain, std::vector<KeyCode>{keyIns} + typed("X"),
       "Xabcd", 1, 0},
      {"Right steps over, in insert mode too", line, "abc", 5, 5, editPlain,
       std::vector<KeyCode>{keyIns, keyRight, keyRight} + typed("X"), "abXc", 3, 0},
      {"the last place is typed over again", line, "abc", 3, 3, editPlain, typed("WXYZ"), "WXZ", 2, 0},
      {"Del pulls the rest left", line, "abcd", 4, 4, editPlain, {keyRight, keyDel}, "acd", 1, 0},
      {"Backspace deletes to the left", line, "abcd", 4, 4, editPlain, {keyRight, keyRight, keyBackspace}, "acd", 1, 0},
      {"Backspace and Left at the start", line, "ab", 4, 4, editPlain, {keyBackspace, keyLeft}, "ab", 0, 0},
      {"End goes after the text", line, "abc", 10, 10, editPlain, {keyEnd}, "abc", 3, 0},
      {"End of a full text stays on its last place", line, "abcd", 4, 4, editPlain, {keyEnd}, "abcd", 3, 0},
      {"End scrolls the view to the text's end", line, std::string(20, 'x'), 30, 8, editPlain, {keyEnd},
       std::string(20, 'x'), 20, 13},
      {"Home starts after a leading period", line, ".abc", 6, 6, editPlain, {keyEnd, keyHome}, ".abc", 1, 0},
      {"the line editor takes no control characters", line, "ab", 4, 4, editPlain, {keyTab, 1, keyF1}, "ab", 0, 0},
      {"Enter ends and changes nothing", line, "ab", 4, 4, editPlain, {keyRight, keyEnter}, "ab", 1, 0},
      {"typing past the view scrolls it", installer, "", 63, 24, editPlain, times(25, 'a'), std::string(25, 'a'), 25, 2},
      {"Left at the view's start scrolls it back", installer, "", 63, 24, editPlain,
       times(25, 'a') + times(24, keyLeft), std::string(25, 'a'), 1, 1},
      {"capitals", installer, "", 10, 10, editCapitals, typed("ab1z"), "AB1Z", 4, 0},
      {"the installer takes 32 to 126", installer, "", 10, 10, editPlain, {'a', 1, 200, '~'}, "a~", 2, 0},
      {"the menu editor takes control codes and 128 to 255", menu, "", 10, 10, editPlain, {1, 200, 'a'},
       "\x01\xC8" "a", 3, 0},
      {"Right passes over a character the installer does not type", installer, "\xC8z", 4, 4, editPlain,
       {keyRight, keyRight}, "\xC8z", 2, 0},
      {"numeric: a blank types 0, letters ignored", installer, "   5", 4, 4, editNumeric, typed("1 x2"), "1025", 3, 0},
      {"numeric: Backspace and Del do nothing", installer, "1234", 4, 4, editNumeric,
       {keyRight, keyBackspace, keyDel}, "1234", 1, 0},
      {"numeric: the cursor steps over a period", installer, "12.34", 5, 5, editNumeric, typed("98"), "98.34", 3, 0},
      {"numeric: Left steps back over the period", installer, "12.34", 5, 5, editNumeric,
       typed("98") + std::vector<KeyCode>{keyLeft}, "98.34", 1, 0},
      {"numeric: a period jumps past the first one", installer, "12.34", 5, 5, editNumeric, typed("."), "12.34", 3, 0},
      {"numeric: Ins does not insert", installer, "1234", 4, 4, editNumeric, std::vector<KeyCode>{keyIns} + typed("9"),
       "9234", 1, 0},
      {"an ending key changes nothing", menu, "ab", 4, 4, editPlain, {keyRight, keyCtrlN}, "ab", 1, 0},
  };
  // Each case starts from a fresh buffer, so no insert mode or view carries over.
  for (const Case& c : cases) {
    EditBuffer b = editBufferOf(c.text, c.length, c.width, c.mode);
    for (KeyCode key : c.keys) editKey(b, *c.map, key);
    EXPECT_EQ(b.text.size(), static_cast<size_t>(c.length)) << c.name;
    // Compared trimmed because deletions leave blanks at the buffer's end that the expected texts
    // omit.
    EXPECT_EQ(trimmed(b.text), c.expected) << c.name;
    EXPECT_EQ(b.cursor, c.cursor) << c.name;
    EXPECT_EQ(b.offset, c.offset) << c.name;
  }
}

// Which keys end editing and are handed back, per caller.
TEST(EditBuffer, EndingKeysPerCaller) {
  // Each row is a key and the operation each map gives it, in the column order of maps below;
  // finish is the operation that hands the key back.
  const std::pair<KeyCode, std::array<EditOp, 3>> rows[] = {
      // line editor, installer, menu editor
      {keyEnter, {EditOp::finish, EditOp::finish, EditOp::finish}},
      {keyEsc, {EditOp::finish, EditOp::finish, EditOp::finish}},
      {keyHome, {EditOp::home, EditOp::finish, EditOp::finish}},
      {keyEnd, {EditOp::end, EditOp::finish, EditOp::finish}},
      {keyTab, {EditOp::type, EditOp::finish, EditOp::finish}},
      {keyF3, {EditOp::type, EditOp::finish, EditOp::type}},
      {keyCtrlN, {EditOp::type, EditOp::type, EditOp::finish}},
      {keyCtrlU, {EditOp::type, EditOp::type, EditOp::finish}},
      {keyPgDn, {EditOp::type, EditOp::finish, EditOp::finish}},
  };
  // Must keep the order of the three columns in rows.
  const EditKeyMap* maps[] = {&lineEditKeys, &fieldEditKeys(FieldKeys::installer),
                              &fieldEditKeys(FieldKeys::menuEditor)};
  for (const auto& [key, ops] : rows)
    for (size_t m = 0; m < 3; ++m) EXPECT_EQ(maps[m]->opOf(key), ops[m]) << "key " << key << " map " << m;
}

// What must be shown again: from the first changed character, or the whole
// view after it moved.
TEST(EditBuffer, ChangesToShow) {
  // Ten characters through four columns: the cursor reaching index 4 has to move the view.
  EditBuffer b = editBufferOf("abcdef", 10, 4, editPlain);
  editKey(b, lineEditKeys, keyRight);
  EXPECT_EQ(b.dirtyFrom, 0);  // Right retypes the character
  // Clears the marks, so each check sees only the next key's effect.
  editShown(b);
  // Ins only switches the mode: nothing to redraw and the view stays put.
  editKey(b, lineEditKeys, keyIns);
  EXPECT_EQ(b.dirtyFrom, editNothingDirty);
  EXPECT_FALSE(b.viewMoved);
  // Del at cursor 1 pulls the rest left, so everything from index 1 must be shown again.
  editKey(b, lineEditKeys, keyDel);
  EXPECT_EQ(b.dirtyFrom, 1);
  editShown(b);
  // From cursor 1 three Rights reach index 4, one past the last column of a view starting at 0, so
  // the view shifts by one.
  for (int i = 0; i < 3; ++i) editKey(b, lineEditKeys, keyRight);
  EXPECT_TRUE(b.viewMoved);
  EXPECT_EQ(b.offset, 1);
}

}  // namespace
