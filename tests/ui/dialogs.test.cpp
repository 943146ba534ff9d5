// The shared dialogs on their own, as the installer and the menu editor
// link them: no main program behind them, only the hooks a program sets and
// the palette it points them at.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "ui/colors.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

namespace {

class SharedDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    consoleOpenHeadless(25);
    resetScreenState();
    initScreen();
    resetDialogState();
    palette = &defaultColors;
    answered = 0;
    closedRow = -1;
  }
  void TearDown() override {
    resetDialogState();
    palette = &defaultColors;
    consoleClose();
  }
  static inline int answered = 0;
  static inline int closedRow = -1;
};

TEST_F(SharedDialogs, HooksRunWhenSetAndNothingRunsWithout) {
  const char* const labels[] = {"Yes"};
  for (bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooks set" : "no hooks");
    answered = 0;
    closedRow = -1;
    if (hooked) dialogHooks = {[] { ++answered; }, [](int row) { closedRow = row; }};
    setWindow(0, 0, 79, 24);
    gotoXY(0, 7);
    consoleScriptKeys({'x', 'y'});
    EXPECT_EQ(messageLine("Question", true), 'x');
    EXPECT_EQ(choiceBox("first", "second", 2, 1, labels), 1);
    EXPECT_EQ(answered, hooked ? 1 : 0);
    // The box reports the row the cursor stood on when it opened.
    EXPECT_EQ(closedRow, hooked ? 7 : -1);
  }
}

TEST_F(SharedDialogs, DrawWithThePaletteTheProgramSet) {
  ColorTable own = defaultColors;
  own[colorNormalMessage] = 0x21;
  own[colorHighlightedText] = 0x3E;
  palette = &own;
  messageLine("Hi", false);
  EXPECT_EQ(consoleGrid().at(1, 0).attr, 0x21);
  EXPECT_EQ(consoleGrid().at(1, 39).ch, 'H');
  EXPECT_EQ(consoleGrid().at(1, 39).attr, 0x3E);
}

TEST(FoldKey, OnlyLowerCaseLettersChange) {
  const std::vector<std::pair<KeyCode, KeyCode>> cases = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'`', '`'}, {'{', '{'}, {keyF1, keyF1}, {keyEnter, keyEnter}};
  for (const auto& [key, folded] : cases) EXPECT_EQ(foldKey(key), folded) << key;
}

}  // namespace
