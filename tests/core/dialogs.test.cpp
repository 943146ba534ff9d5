#include <cstring>
#include <string>

#include "mainfixture.h"
#include "ui/keys.h"

namespace {

class DialogTest : public MainTest {};

TEST_F(DialogTest, MessageIsCentredBetweenBlanks) {
  messageLine("twenty characters!!!", false);
  EXPECT_EQ(row(messageRow), std::string(30, ' ') + "twenty characters!!!" + std::string(30, ' '));
  EXPECT_EQ(cell(messageRow, 29).attr, color(colorNormalMessage));
  EXPECT_EQ(cell(messageRow, 30).attr, color(colorHighlightedText));
  EXPECT_EQ(cell(messageRow, 49).attr, color(colorHighlightedText));
  EXPECT_EQ(cell(messageRow, 50).attr, color(colorNormalMessage));
}

TEST_F(DialogTest, WaitingMessageGivesTheKeyAndPutsTheDescriptionBack) {
  drawCommandBar();
  keys({'k'});
  EXPECT_EQ(messageLine("Press any key", true), 'k');
  std::string description = "Clear all tagged files.";
  int before = (80 - static_cast<int>(description.size())) / 2;
  EXPECT_EQ(row(messageRow).substr(static_cast<size_t>(before), description.size()), description);
  EXPECT_EQ(consoleStarvedReads(), 0);

  click(10, 10);
  EXPECT_EQ(messageLine("Press any key", true), 0);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(DialogTest, DrawBoxFramesAClearedRectangle) {
  drawBox(0x4F, 10, 6, 69, 15);
  EXPECT_EQ(row(6).substr(10, 60), "\xC9" + std::string(58, '\xCD') + "\xBB");
  EXPECT_EQ(row(10).substr(10, 60), "\xBA" + std::string(58, ' ') + "\xBA");
  EXPECT_EQ(row(15).substr(10, 60), "\xC8" + std::string(58, '\xCD') + "\xBC");
  EXPECT_EQ(cell(10, 40).attr, 0x4F);
  EXPECT_EQ(screen.winLeft, 10);
  EXPECT_EQ(screen.winBottom, 15);
}

const char* const yes[] = {"Yes"};

int quitQuestion() { return choiceBox("Do you really want to Quit VELTRANO?", "", 9, 1, yes); }

// A button held on the row below the windows is reported on every poll; the
// boxes wait for the next event instead of polling again, and the keys
// typed meanwhile still answer them.
TEST_F(DialogTest, ButtonHeldWhereHoldingRepeatsDoesNotStopTheKeys) {
  holdZones.rowBelow = 24;
  consoleScriptMouse({24, 5, mouseLeft});
  keys({'y'});
  EXPECT_EQ(choiceBox("Do you really want to Quit VELTRANO?", "", 9, 1, yes), 1);
  char buffer[8] = "ABCDE";
  keys({'Z', 13});
  EXPECT_EQ(inputBox("Prompt", buffer, 5, 12, color(colorHighlightedText)), 13);
  EXPECT_STREQ(buffer, "ZBCDE");
  EXPECT_EQ(consoleStarvedReads(), 0);
}

struct ChoiceCase {
  const char* name;
  std::vector<KeyCode> keys;
  int clickRow, clickCol;  // -1: no click
  int expected;
};

class QuitAnswers : public DialogTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(QuitAnswers, Answer) {
  const ChoiceCase& c = GetParam();
  if (c.clickRow >= 0) click(c.clickRow, c.clickCol);
  keys(c.keys);
  EXPECT_EQ(quitQuestion(), c.expected);
  EXPECT_EQ(consoleStarvedReads(), 0) << "every answer comes from the script";
  EXPECT_FALSE(consoleKeyAvailable()) << "keys after the answer are left alone";
}

// Esc's frame spans screen columns 15-19, Yes's 22-26, on rows 12-14.
INSTANTIATE_TEST_SUITE_P(
    ChoiceBox, QuitAnswers,
    ::testing::Values(ChoiceCase{"LowerCaseY", {'y'}, -1, -1, 1}, ChoiceCase{"CapitalY", {'Y'}, -1, -1, 1},
                      ChoiceCase{"EDoesNothingThenEsc", {'E', 0x3B00, 27}, -1, -1, 0},
                      ChoiceCase{"Esc", {27}, -1, -1, 0},
                      ChoiceCase{"ClickOnYesFrameTop", {}, 12, 22, 1},
                      ChoiceCase{"ClickOnYesLabel", {}, 13, 24, 1},
                      ChoiceCase{"ClickOnYesFrameBottom", {}, 14, 26, 1},
                      ChoiceCase{"ClickOnEscButton", {}, 13, 17, 0},
                      ChoiceCase{"ClickBesideButtonsThenY", {'y'}, 13, 40, 1},
                      ChoiceCase{"ClickAboveButtonsThenEsc", {27}, 11, 24, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The line editor inside the input box, run on a 12-character buffer.
struct EditCase {
  const char* name;
  const char* start;
  int maxLength;
  std::vector<KeyCode> keys;  // the last one ends the editing
  const char* expected;
  KeyCode result;
};

class LineEditing : public DialogTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditing, Edit) {
  const EditCase& c = GetParam();
  char buffer[80] = {};
  std::strcpy(buffer, c.start);
  keys(c.keys);
  EXPECT_EQ(inputBox("Prompt", buffer, c.maxLength, 12, color(colorHighlightedText)), c.result);
  EXPECT_STREQ(buffer, c.expected);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    InputBox, LineEditing,
    ::testing::Values(
        // Backspace at position 3 of ABCDE: ABDE and a blank, cursor at 2.
        EditCase{"BackspaceInTheMiddle", "ABCDE", 5, {keyRight, keyRight, keyRight, keyBackspace, 'x', 13},
                 "ABxE ", 13},
        EditCase{"BackspaceAtStart", "ABCDE", 5, {keyBackspace, 'x', 13}, "xBCDE", 13},
        EditCase{"EndOnPaddedValue", "ABC       ", 10, {keyEnd, 'X', 13}, "ABCX      ", 13},
        EditCase{"EndOnFullValueStaysOnLastPlace", "ABCDE", 5, {keyEnd, 'X', 13}, "ABCDX", 13},
        EditCase{"TypingOnLastPlaceKeepsReplacing", "ABCDE", 5, {keyEnd, 'X', 'Y', 'Z', 13}, "ABCDZ", 13},
        EditCase{"InsertOnFullBufferLosesLast", "ABCDE", 5, {keyIns, 'Z', 13}, "ZABCD", 13},
        EditCase{"InsertThenRightOverwritesNothing", "ABCDE", 5, {keyIns, keyRight, 'Z', 13}, "AZBCD", 13},
        EditCase{"RightReentersUnderCursor", "ABCDE", 5, {keyRight, keyRight, 'x', 13}, "ABxDE", 13},
        EditCase{"HomeOnTwoPointsGoesToSecond", "..\\X ", 5, {keyEnd, keyHome, 'Q', 13}, ".Q\\X ", 13},
        EditCase{"HomeOnNameGoesToFirst", "AB.C ", 5, {keyEnd, keyHome, 'Q', 13}, "QB.C ", 13},
        EditCase{"DelPullsTheRestLeft", "ABCDE", 5, {keyRight, keyDel, 13}, "ACDE ", 13},
        EditCase{"LeftAtStartDoesNothing", "ABCDE", 5, {keyLeft, 'x', 13}, "xBCDE", 13},
        EditCase{"FunctionKeysAndHighCodesIgnored", "ABCDE", 5, {0x3B00, 0x4400, 0x82, 0xE1, 127, 9, 'Q', 13},
                 "QBCDE", 13},
        EditCase{"EscKeepsTheTyping", "ABCDE", 5, {'Z', 27}, "ZBCDE", 27},
        EditCase{"UnpaddedBufferIsPadded", "AB", 5, {keyEnd, 'C', 13}, "ABC  ", 13}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DialogTest, InputBoxButtonsAnswerClicks) {
  // The mouse is polled before the keyboard, so the typing comes first in
  // a box of its own; Cancel leaves it in the buffer for the caller to drop.
  char buffer[16] = "ABCDE";
  const auto before = cells();
  keys({'Z', keyRight, keyRight, 'Y', 13});
  EXPECT_EQ(inputBox("Prompt", buffer, 5, 12, color(colorHighlightedText)), 13);
  click(12, 18);  // Cancel: screen columns 15-24, rows 11-13
  EXPECT_EQ(inputBox("Prompt", buffer, 5, 12, color(colorHighlightedText)), 27);
  EXPECT_STREQ(buffer, "ZBCYE");
  EXPECT_EQ(cells(), before);

  click(11, 37);  // Accept: columns 28-37
  EXPECT_EQ(inputBox("Prompt", buffer, 5, 12, color(colorHighlightedText)), 13);
  click(11, 26);  // between the buttons: ignored
  click(14, 30);  // below them: ignored
  keys({13});
  EXPECT_EQ(inputBox("Prompt", buffer, 5, 12, color(colorHighlightedText)), 13);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// A paste is typed into the field as text (the decoder has dropped its
// line ends already): it neither ends the box nor runs on past it, and a
// paste after the box has closed is nobody's.
TEST_F(DialogTest, APasteIsTypedIntoTheField) {
  char buffer[16] = "OLD  ";
  consoleScriptPaste("C:\\TDy");
  keys({13});
  consoleScriptPaste("TDy");
  EXPECT_EQ(inputBox("Prompt", buffer, 10, 12, color(colorHighlightedText)), 13);
  EXPECT_STREQ(buffer, "C:\\TDy    ");
  EXPECT_FALSE(consoleKeyAvailable());
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// Width 24 from column 12: the field is columns 12-35 of row 9. The cursor
// passes the field's edge with the 24th character, and every further one
// scrolls the field one more column.
TEST_F(DialogTest, InputFieldScrollsWhenTheCursorPassesItsEdge) {
  const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  struct {
    size_t count;
    size_t firstShown;
  } cases[] = {{23, 0}, {24, 1}, {25, 2}};
  for (const auto& c : cases) {
    char buffer[64];
    std::memset(buffer, ' ', 63);
    buffer[63] = 0;
    type(typed.substr(0, c.count));
    keys({27});
    fullScreenWindow();
    lineEdit(buffer, 63, 24, 12, 9, color(colorHighlightedText), true);
    std::string shown = typed.substr(c.firstShown, c.count - c.firstShown);
    shown.resize(24, ' ');
    EXPECT_EQ(row(9).substr(12, 24), shown) << c.count;
    EXPECT_EQ(consoleGrid().cursorCol, 12 + static_cast<int>(c.count - c.firstShown)) << c.count;
  }
}

TEST_F(DialogTest, ImpossibleFieldsAreRefused) {
  char buffer[16] = "ABC";
  EXPECT_EQ(lineEdit(buffer, 3, 20, 70, 9, color(colorHighlightedText), false), 27);  // past column 80
  EXPECT_EQ(lineEdit(buffer, 0, 10, 10, 9, color(colorHighlightedText), false), 27);
  char empty[4] = "";
  EXPECT_EQ(lineEdit(empty, 3, 10, 10, 9, color(colorHighlightedText), false), 27);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(DialogTest, TrimRight) {
  char text[] = "A B  ";
  EXPECT_EQ(trimRight(text), 5);
  EXPECT_STREQ(text, "A B");
  char blanks[] = "   ";
  EXPECT_EQ(trimRight(blanks), 3);
  EXPECT_STREQ(blanks, "");
}

}  // namespace
