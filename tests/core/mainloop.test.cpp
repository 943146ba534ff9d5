/*
 * Tests the command bar on row 0 and its description on row 1, the key normalisation the main loop
 * applies before dispatch, and the feature switches set by an off= setting line. Keys and pointer
 * events are scripted into the headless console before each call. A zero from consoleStarvedReads
 * shows that no read ran past the scripted input.
 */
#include <string>

#include "main/mainloop.h"
#include "mainfixture.h"
#include "ui/keys.h"
#include "windows/state.h"

namespace {

class CommandBarTest : public MainTest {};

// Each label takes its text plus one space on each side, so UnTagAll, the current command, covers
// columns 0 to 9 in the select colour, its hot key at column 1 included. The gap column 10 already
// belongs to Copy, whose C at column 11 shows the action-key colour.
TEST_F(CommandBarTest, LabelsFillRowZeroWithTheCurrentOneHighlighted) {
  drawCommandBar();
  EXPECT_EQ(row(0),
            " UnTagAll  Copy  Move  Delete  TagAll  Other  Apps  XEQ  Pick  List  Edit  Quit ");
  EXPECT_EQ(cell(0, 1).attr, color(colorMenuSelect));  // the highlighted UnTagAll, hot key included
  EXPECT_EQ(cell(0, 9).attr, color(colorMenuSelect));
  EXPECT_EQ(cell(0, 10).attr, color(colorMenuLine));
  EXPECT_EQ(cell(0, 11).attr, color(colorActionKey));  // C of Copy
  EXPECT_EQ(cell(0, 12).attr, color(colorMenuLine));
  EXPECT_EQ(cell(0, 75).attr, color(colorActionKey));  // Q of Quit
  // The 23-character description sits between 28 and 29 blanks, which is 80 in all, so the odd
  // blank goes to the right.
  EXPECT_EQ(row(1), std::string(28, ' ') + "Clear all tagged files." + std::string(29, ' '));
  EXPECT_EQ(cell(1, 30).attr, color(colorNormalMessage));
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(screen.winLeft, 1);  // back on the active window
}

// Selecting Quit returns UnTagAll's U to the action-key colour and highlights Quit's leading space
// at column 74 along with its Q. The 38-character description gets 21 blanks on each side.
TEST_F(CommandBarTest, SelectingMovesTheHighlightAndTheDescription) {
  drawCommandBar();
  selectCommand(11);
  EXPECT_EQ(cell(0, 0).attr, color(colorMenuLine));
  EXPECT_EQ(cell(0, 1).attr, color(colorActionKey));
  EXPECT_EQ(cell(0, 2).attr, color(colorMenuLine));
  EXPECT_EQ(cell(0, 74).attr, color(colorMenuSelect));
  EXPECT_EQ(cell(0, 75).attr, color(colorMenuSelect));
  const std::string quit = "End VELTRANO session and return to DOS";
  EXPECT_EQ(row(1), std::string(21, ' ') + quit + std::string(21, ' '));
  EXPECT_EQ(currentCommandKey(), 'Q');
}

// Shift-Tab from 0 wraps to 11 and Tab from 11 wraps to 0. Space steps forward like Tab. Four Tabs
// from 1 reach 5, Other. No step reads a key.
TEST_F(CommandBarTest, TabSpaceAndShiftTabStepWithWrapping) {
  drawCommandBar();
  runCommandKey(keyShiftTab);
  EXPECT_EQ(currentCommand, 11);
  runCommandKey(keyTab);
  EXPECT_EQ(currentCommand, 0);
  runCommandKey(' ');
  EXPECT_EQ(currentCommand, 1);
  EXPECT_EQ(cell(0, 11).attr, color(colorMenuSelect));
  for (int i = 0; i < 4; ++i) runCommandKey(keyTab);
  EXPECT_EQ(currentCommand, 5);
  EXPECT_EQ(currentCommandKey(), 'O');
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// A column selects the label that owns it, even with no button: 9 is UnTagAll's trailing space, 10
// is Copy's leading space, and 55 and 56 split XEQ from Pick. Only a left press and release
// returns the hot key. Right or both buttons return 0 but still select.
TEST_F(CommandBarTest, PointerOnTheBarSelectsAndALeftClickGivesTheHotKey) {
  drawCommandBar();
  struct {
    int col;
    uint8_t buttons;
    int selected;
    KeyCode key;
  } cases[] = {{40, mouseLeft, 5, 'O'}, {10, 0, 1, 0},         {9, mouseRight, 0, 0},
               {79, mouseLeft, 11, 'Q'}, {55, mouseLeft, 7, 'X'}, {56, mouseLeft | mouseRight, 8, 0}};
  for (const auto& c : cases) {
    consoleScriptMouse({0, c.col, c.buttons});
    if (c.buttons) consoleScriptMouse({0, c.col, 0});
    EXPECT_EQ(commandBarMouse(mousePoll()), c.key) << c.col;
    EXPECT_EQ(currentCommand, c.selected) << c.col;
  }
  // Off the bar nothing changes.
  consoleScriptMouse({1, 40, mouseLeft});
  consoleScriptMouse({1, 40, 0});
  EXPECT_EQ(commandBarMouse(mousePoll()), 0);
  EXPECT_EQ(currentCommand, 8);
}

struct NormaliseCase {
  KeyCode typed, dispatched;
};

// Lower-case letters are raised, space becomes Tab, and 10, 24 and 'x' all become 'X'. Extended
// keys, 0x82, '{' and '@' pass through unchanged.
TEST(MainLoop, KeysAreNormalisedBeforeDispatch) {
  const NormaliseCase cases[] = {
      {'c', 'C'},   {'q', 'Q'},     {'z', 'Z'},       {'C', 'C'},         {' ', keyTab},
      {10, 'X'},    {24, 'X'},      {'x', 'X'},       {keyF10, keyF10},   {0x82, 0x82},
      {'{', '{'},   {'@', '@'},     {keyCtrlQ, keyCtrlQ}, {keyShiftTab, keyShiftTab}};
  for (const NormaliseCase& c : cases) EXPECT_EQ(normaliseKey(c.typed), c.dispatched) << c.typed;
}

class FeatureTest : public MainTest {
 protected:
  // Feeds an off= line through the settings parser into settings, as a configuration file line
  // would be.
  void switchOff(const char* value) {
    parseSettingLine(std::string("off=") + value, settings);
  }
  // Runs a key through the loop; true when the deactivation message took a
  // key to dismiss.
  static bool deactivated(KeyCode key) {
    // The 'k' waits for the deactivation message. If running the key consumed it, the message was
    // shown; otherwise it is read back here so that the next call starts with an empty script.
    consoleScriptKeys({'k'});
    runCommandKey(key);
    const bool answered = !consoleKeyAvailable();
    if (!answered) consoleReadKey();
    return answered;
  }
};

TEST_F(FeatureTest, Off4096SwitchesOffF6Only) {
  switchOff("4096");
  EXPECT_EQ(settings.activeFeatures, 28);
  EXPECT_TRUE(deactivated(keyF6));
  EXPECT_FALSE(isFeatureOff(keyF5));
  EXPECT_FALSE(isFeatureOff('S'));
  EXPECT_FALSE(isFeatureOff(keyF3));
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(FeatureTest, LowerCaseLettersAndAliasesMeetTheSwitches) {
  // The switch goes by command, not by key, so lower-case letters and the Ctrl-X and Ctrl-Enter
  // aliases of Execute are caught as well.
  switchOff("9");  // Copy (bit 0) and Execute (bit 3)
  EXPECT_TRUE(deactivated('C'));
  EXPECT_TRUE(deactivated('c'));
  EXPECT_TRUE(deactivated('X'));
  EXPECT_TRUE(deactivated('x'));
  EXPECT_TRUE(deactivated(keyCtrlX));
  EXPECT_TRUE(deactivated(keyCtrlEnter));
  EXPECT_FALSE(isFeatureOff('M'));
  // The message leaves the description of the highlighted command behind.
  EXPECT_EQ(row(1), std::string(28, ' ') + "Clear all tagged files." + std::string(29, ' '));
}

TEST_F(FeatureTest, KeysOutsideTheTableCannotBeSwitchedOff) {
  // Keys missing from featureKeys report on even with this value. Each key in featureKeys reports
  // off, with a 'k' scripted ahead for any message that waits for a key.
  switchOff("-1");
  EXPECT_EQ(settings.activeFeatures, 0);
  for (KeyCode key : {KeyCode{keyTab}, KeyCode{'T'}, KeyCode{'U'}, KeyCode{'G'}, KeyCode{keyF9},
                      KeyCode{keyCtrlT}, KeyCode{'A'}, KeyCode{'H'}, KeyCode{keyF7}})
    EXPECT_FALSE(isFeatureOff(key)) << key;
  for (KeyCode key : featureKeys) {
    consoleScriptKeys({'k'});
    EXPECT_TRUE(isFeatureOff(key)) << key;
  }
  EXPECT_EQ(consoleStarvedReads(), 0);
}

}  // namespace
