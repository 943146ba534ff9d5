// The menu editor on the headless console: the form and the preview cell
// for cell, the keys of the editing loop, entries inserted and deleted, and
// the help pages.
#include "menueditor/menueditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menueditor/menuhelp.h"
#include "screen/screen.h"
#include "support/formscreen.h"
#include "ui/keys.h"

namespace {

constexpr uint8_t headerAttr = 15, labelAttr = 7, valueAttr = 14, litAttr = 31, messageAttr = 142, helpAttr = 32;

std::string pad(const std::string& text, size_t width = 38) { return text + std::string(width - text.size(), ' '); }

// Whether every cell of [col, col + length) of a row has the attribute.
bool allAttr(int row, int col, int length, uint8_t attribute) {
  for (int c = col; c < col + length; ++c)
    if (consoleGrid().at(row, c).attr != attribute) return false;
  return true;
}

class MenuEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    consoleOpenHeadless(25);
    resetScreenState();
    resetMenuEditor();
  }

  // Entries 1 to count named "Entry 1", "Entry 2", ... with a command each.
  void fillEntries(int count) {
    menuEditorState.menu.records[0].name = centredTitle("Tools");
    for (int i = 1; i <= count; ++i)
      menuEditorState.menu.records[i] =
          MenuEntry{pad("Entry " + std::to_string(i)), ".", "RUN" + std::to_string(i), "", "", 0, ""};
  }

  // Scripts the keys and runs one round of the loop on them; true while the
  // program goes on.
  static bool step(std::vector<KeyCode> keys) {
    consoleScriptKeys(keys);
    return menuEditingStep();
  }
  static bool press(KeyCode key) { return step({key}); }
};

// The preview as it must look for entry lit with top record top: the
// records' names from the top, the lit one in bright white on blue.
void expectPreview(int top, int lit, const char* where) {
  const auto& records = menuEditorState.menu.records;
  for (int i = 0; i < 19; ++i) {
    const int index = top + i;
    const std::string name = index <= 31 ? pad(records[index].name) : pad("");
    EXPECT_EQ(cells(3 + i, 41, 38), name) << where << ", preview row " << i;
    EXPECT_TRUE(allAttr(3 + i, 41, 38, index == lit ? litAttr : valueAttr)) << where << ", preview row " << i;
  }
  EXPECT_EQ(menuEditorState.previewTop, top) << where;
}

TEST_F(MenuEditorTest, TheFormCellForCell) {
  fillEntries(2);
  menuEditorState.menu.records[1] =
      MenuEntry{pad("Editor"), "C:\\WORK", std::string(50, 'e'), "File?", "A.TXT", 0, "secret"};
  startMenuScreen();

  EXPECT_EQ(gridRowBytes(consoleGrid(), 0), pad("", 20) + pad("VELTRANO Application Menu: APPSMENU.TXT", 60));
  EXPECT_TRUE(allAttr(0, 20, 39, headerAttr));
  const std::string bracket = "[" + std::string(38, ' ') + "]";
  const std::vector<std::string> left = {
      "",
      "",
      "Menu Title",
      "[                Tools                 ]",
      "",
      "Application Name",
      "[Editor                                ]",
      "",
      "Initial Directory",
      "[C:\\WORK                               ]",
      "",
      "Password",
      "[secret  ]",
      "",
      "Application Specification",
      "[" + std::string(38, 'e') + "]",
      "",
      "Prompt String",
      "[File?                                 ]",
      "",
      "Default Response",
      "[A.TXT                                 ]",
      "",
      "",
  };
  for (int row = 1; row < 24; ++row) {
    EXPECT_EQ(cells(row, 0, 40), pad(left[row], 40)) << "row " << row;
    const std::string& text = left[row];
    if (!text.empty() && text[0] == '[') {
      // Brackets in grey, the value inside them in yellow.
      const int width = static_cast<int>(text.size()) - 2;
      EXPECT_EQ(consoleGrid().at(row, 0).attr, labelAttr) << row;
      EXPECT_TRUE(allAttr(row, 1, width, valueAttr)) << row;
      EXPECT_EQ(consoleGrid().at(row, width + 1).attr, labelAttr) << row;
    } else {
      EXPECT_TRUE(allAttr(row, 0, 40, labelAttr)) << row;
    }
  }
  EXPECT_EQ(gridRowBytes(consoleGrid(), 24),
            "[\x18\x19\x1A\x1B to move]  [F1 for individual help]  [F5 Quit:No changes]  [F9 when done]  ");
  EXPECT_TRUE(allAttr(24, 0, 79, headerAttr));

  // The frame: full blocks above and below, half blocks at the sides.
  EXPECT_EQ(cells(2, 40, 40), "\xDE" + std::string(38, '\xDB') + "\xDD");
  EXPECT_EQ(cells(22, 40, 40), "\xDE" + std::string(38, '\xDB') + "\xDD");
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(cells(row, 40, 1), "\xDE") << row;
    EXPECT_EQ(cells(row, 79, 1), "\xDD") << row;
  }
  EXPECT_TRUE(allAttr(2, 40, 40, labelAttr));
  EXPECT_TRUE(allAttr(22, 40, 40, labelAttr));
  expectPreview(0, 1, "start");
  EXPECT_EQ(cells(3, 41, 38), centredTitle("Tools"));
  EXPECT_TRUE(consoleGrid().cursorVisible);
}

// Moving through all 31 entries and back: one row, one line scrolled or the
// whole preview, always the picture a full drawing would give.
TEST_F(MenuEditorTest, ThePreviewFollowsTheCurrentEntryThroughAllThirtyOne) {
  fillEntries(31);
  startMenuScreen();
  const auto topOf = [](int entry) { return std::clamp(entry - 9, 0, 13); };
  for (int entry = 2; entry <= 31; ++entry) {
    press(keyPgDn);
    ASSERT_EQ(menuEditorState.entry, entry);
    expectPreview(topOf(entry), entry, ("PgDn to " + std::to_string(entry)).c_str());
  }
  press(keyPgDn);  // nothing below 31
  EXPECT_EQ(menuEditorState.entry, 31);
  expectPreview(13, 31, "PgDn at 31");
  for (int entry = 30; entry >= 1; --entry) {
    press(keyPgUp);
    ASSERT_EQ(menuEditorState.entry, entry);
    expectPreview(topOf(entry), entry, ("PgUp to " + std::to_string(entry)).c_str());
  }
  press(keyPgUp);  // nothing above 1
  EXPECT_EQ(menuEditorState.entry, 1);
  expectPreview(0, 1, "PgUp at 1");

  // The examples: entry 20 on the tenth row under top 11, entry 25 under 13.
  press(keyEnd);
  expectPreview(13, 31, "End");
  for (int i = 0; i < 11; ++i) press(keyPgUp);
  expectPreview(11, 20, "entry 20");
  for (int i = 0; i < 5; ++i) press(keyPgDn);
  expectPreview(13, 25, "entry 25");
  press(keyHome);
  expectPreview(0, 1, "Home");
}

// A mark put into the preview shows which way it was drawn: a one-line
// scroll carries it along, a full drawing wipes it.
TEST_F(MenuEditorTest, NeighbouringTopsScrollOneLineAndOthersRedrawInFull) {
  fillEntries(31);
  startMenuScreen();
  const auto mark = [](int row) { consoleGrid().set(row, 60, Cell{'*', 0x70}); };
  const auto marked = [](int row) { return consoleGrid().at(row, 60) == Cell{'*', 0x70}; };
  for (int i = 1; i < 10; ++i) press(keyPgDn);
  ASSERT_EQ(menuEditorState.previewTop, 1);
  mark(10);
  press(keyPgDn);  // top 1 to 2: up one line
  EXPECT_TRUE(marked(9));
  press(keyPgUp);  // and back down
  EXPECT_TRUE(marked(10));
  mark(10);
  press(keyHome);  // top 1 to 0, but Home always draws in full
  EXPECT_FALSE(marked(10));
  EXPECT_FALSE(marked(11));
  expectPreview(0, 1, "Home");
  mark(5);
  press(keyEnd);  // top 0 to 13
  EXPECT_FALSE(marked(5));
  expectPreview(13, 31, "End");
  mark(5);
  press(keyEnd);  // already at the end: not drawn again
  EXPECT_TRUE(marked(5));
}

TEST_F(MenuEditorTest, EndGoesToTheLastEntryThatIsNotEmpty) {
  startMenuScreen();
  press(keyEnd);
  EXPECT_EQ(menuEditorState.entry, 1) << "all empty";
  fillEntries(5);
  menuEditorState.menu.records[3] = MenuEntry{pad(""), "", "", "", "", 0, ""};  // a gap does not end the menu
  press(keyEnd);
  EXPECT_EQ(menuEditorState.entry, 5);
  // An entry with only a password is not empty.
  menuEditorState.menu.records[12].password = "pw";
  press(keyEnd);
  EXPECT_EQ(menuEditorState.entry, 12);
  expectPreview(3, 12, "End to 12");
}

// Each field keeps an accepted edit its own way; Esc keeps the old text.
TEST_F(MenuEditorTest, EditsAreStoredAsEachFieldKeepsThem) {
  fillEntries(3);
  startMenuScreen();
  MenuEntry& entry = menuEditorState.menu.records[1];

  std::vector<KeyCode> title(38, keyDel);
  for (KeyCode key : keysOf("Games")) title.push_back(key);
  title.push_back(keyTab);
  step(title);
  EXPECT_EQ(menuEditorState.menu.records[0].name, std::string(16, ' ') + "Games" + std::string(17, ' '));
  EXPECT_EQ(cells(3, 1, 38), menuEditorState.menu.records[0].name);
  EXPECT_EQ(cells(3, 41, 38), menuEditorState.menu.records[0].name) << "the preview's first row at once";
  EXPECT_TRUE(allAttr(3, 41, 38, valueAttr));
  EXPECT_EQ(menuEditorState.field, fieldName);

  std::vector<KeyCode> name = keysOf("  Two blanks");
  name.push_back(keyEnter);
  step(name);
  EXPECT_EQ(entry.name, pad("  Two blanks"));
  EXPECT_EQ(cells(4, 41, 38), pad("  Two blanks")) << "shown once the field is left";
  EXPECT_TRUE(allAttr(4, 41, 38, litAttr));

  std::vector<KeyCode> directory = {keyLeft, keyDel};  // the cursor starts after the period of "."
  for (KeyCode key : keysOf("   C:\\GAMES")) directory.push_back(key);
  directory.push_back(keyDown);
  step(directory);
  EXPECT_EQ(entry.directory, "C:\\GAMES");
  EXPECT_EQ(cells(9, 1, 38), pad("C:\\GAMES"));

  std::vector<KeyCode> password = keysOf(" pw");
  password.push_back(keyTab);
  step(password);
  EXPECT_EQ(entry.password, " pw") << "only trailing blanks go";
  EXPECT_EQ(cells(12, 0, 10), "[ pw     ]");

  std::vector<KeyCode> discarded = keysOf("XYZ");
  discarded.push_back(keyEsc);
  step(discarded);
  EXPECT_EQ(entry.command, "RUN1");
  EXPECT_EQ(cells(15, 1, 38), pad("RUN1"));
  EXPECT_TRUE(allAttr(15, 1, 38, valueAttr));
  EXPECT_EQ(menuEditorState.field, fieldCommand) << "Esc edits the same field again";

  press(keyTab);
  ASSERT_EQ(menuEditorState.field, fieldPrompt);
  std::vector<KeyCode> prompt = keysOf("  ASK");
  prompt.push_back(keyTab);
  step(prompt);
  std::vector<KeyCode> response = keysOf(" ANSWER");
  response.push_back(keyTab);
  step(response);
  EXPECT_EQ(entry.prompt, "ASK");
  EXPECT_EQ(entry.defaultResponse, "ANSWER");
  EXPECT_EQ(menuEditorState.field, fieldTitle) << "after the last field comes the first";
  press(keyShiftTab);
  EXPECT_EQ(menuEditorState.field, fieldResponse);
  press(keyUp);
  EXPECT_EQ(menuEditorState.field, fieldPrompt);

  // Another entry shows its fields in the same field.
  press(keyPgDn);
  EXPECT_EQ(menuEditorState.field, fieldPrompt);
  EXPECT_EQ(cells(6, 1, 38), pad("Entry 2"));
  EXPECT_EQ(cells(15, 1, 38), pad("RUN2"));
  EXPECT_EQ(cells(12, 1, 8), pad("", 8));
}

// The command field holds 119 characters; a longer command read from a file
// stays whole while its field is only passed through, and is cut once edited.
TEST_F(MenuEditorTest, ALongCommandFromTheFileStaysWholeUnlessEdited) {
  fillEntries(1);
  const std::string command = "RUN " + std::string(118, 'x');
  menuEditorState.menu.records[1].command = command;
  menuEditorState.field = fieldCommand;
  startMenuScreen();
  press(keyTab);
  press(keyShiftTab);
  EXPECT_EQ(menuEditorState.menu.records[1].command, command);
  step({'r', keyTab});
  EXPECT_EQ(menuEditorState.menu.records[1].command, "rUN " + std::string(115, 'x'));
}

TEST_F(MenuEditorTest, CtrlNOpensAnEmptyEntryAtTheCurrentOne) {
  fillEntries(5);
  startMenuScreen();
  press(keyPgDn);
  press(keyPgDn);
  const auto before = menuEditorState.menu.records;
  press(keyCtrlN);
  const auto& records = menuEditorState.menu.records;
  EXPECT_EQ(records[3], (MenuEntry{pad(""), "", "", "", "", 0, ""}));
  for (int i = 4; i <= 6; ++i) EXPECT_EQ(records[i], before[i - 1]) << i;
  EXPECT_EQ(records[7], before[7]);
  EXPECT_EQ(menuEditorState.entry, 3);
  expectPreview(0, 3, "after Ctrl-N");
  EXPECT_EQ(cells(6, 1, 38), pad("")) << "the new entry's fields";
  EXPECT_EQ(cells(15, 1, 38), pad(""));
}

TEST_F(MenuEditorTest, CtrlNOnAFullMenuSaysSoAndChangesNothing) {
  fillEntries(31);
  startMenuScreen();
  press(keyPgDn);
  const AppMenu before = menuEditorState.menu;
  step({keyCtrlN, 'x'});  // the message waits for a key
  EXPECT_EQ(menuEditorState.menu, before);
  EXPECT_EQ(cells(22, 0, 40), pad("", 3) + pad("", 37)) << "blanked after the key";
  EXPECT_TRUE(allAttr(22, 3, 34, labelAttr));
  expectPreview(0, 2, "after the message");
}

TEST_F(MenuEditorTest, CtrlUAsksAndDeletesOnlyOnYes) {
  fillEntries(5);
  menuEditorState.menu.records[31] = MenuEntry{pad("Last"), ".", "LAST", "", "", 0, ""};
  startMenuScreen();
  press(keyPgDn);
  press(keyPgDn);
  const auto before = menuEditorState.menu.records;
  for (KeyCode answer : {KeyCode{'n'}, KeyCode{'N'}, KeyCode{keyEsc}}) {
    step({keyCtrlU, 'q', keyEnter, answer});  // other keys are not an answer
    EXPECT_EQ(menuEditorState.menu.records, before);
    EXPECT_EQ(cells(22, 0, 40), pad("", 40));
  }
  step({keyCtrlU, 'y'});
  const auto& records = menuEditorState.menu.records;
  for (int i = 3; i <= 30; ++i) EXPECT_EQ(records[i], before[i + 1]) << i;
  EXPECT_TRUE(isEmptyMenuEntry(records[31]));
  EXPECT_EQ(menuEditorState.entry, 3);
  EXPECT_EQ(cells(6, 1, 38), pad("Entry 4"));
  expectPreview(0, 3, "after Ctrl-U");
  EXPECT_EQ(cells(22, 0, 40), pad("", 40));
}

TEST_F(MenuEditorTest, F1ShowsTheFieldsHelpPageAndThenTheFormAgain) {
  fillEntries(31);
  startMenuScreen();
  for (int i = 0; i < 14; ++i) press(keyPgDn);
  const CellGrid form = consoleGrid();
  press(keyTab);
  press(keyTab);
  press(keyTab);
  press(keyTab);
  ASSERT_EQ(menuEditorState.field, fieldCommand);
  drawMenuHelp(fieldCommand);
  const std::vector<std::string_view> lines(menuHelpLines(fieldCommand).begin(), menuHelpLines(fieldCommand).end());
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(gridRowBytes(consoleGrid(), 3), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 4), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 5),
            "\xBA APPLICATION   : This entry is used to specify the name of the  program  that \xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 10),
            "\xBA" + pad("                 may include the full path name.", 78) + "\xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 11), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 22),
            "\xBA" + pad("                 exit from VELTRANO, directly from an application menu.", 78) + "\xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 23), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(gridRowBytes(consoleGrid(), 24),
            "\xC8" + std::string(28, '\xCD') + "Press any key to continue" + std::string(25, '\xCD') + "\xBC");
  for (int row = 3; row <= 24; ++row) EXPECT_TRUE(allAttr(row, 0, 80, helpAttr)) << row;

  step({keyF1, 'x'});
  EXPECT_EQ(menuEditorState.field, fieldCommand);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(gridRowBytes(consoleGrid(), row), gridRowBytes(form, row)) << row;
  expectPreview(6, 15, "after help");
}

// Every page: its first and last lines, each inside the box, the box closed
// two rows below the last one.
TEST_F(MenuEditorTest, EveryFieldHasItsOwnPage) {
  const std::pair<int, std::string> firstLines[] = {
      {1, " MENU TITLE:  The Main menu title is the heading displayed at the  top of the"},
      {2, " APPLICATION NAME:  The  application  name  consists of the text displayed on"},
      {3, " INITIAL DIRECTORY: This  item  specifies  the  initial  directory,  and  may"},
      {4, " PASSWORD : You  may type in a password you wish to specify for the this menu"},
      {5, " APPLICATION   : This entry is used to specify the name of the  program  that"},
      {6, " PROMPT STRING: VELTRANO may be directed to prompt the user for input.  Enter"},
      {7, " DEFAULT RESPONSE: Enter here the default response  to  your  prompt  string."},
  };
  const size_t lineCounts[] = {2, 4, 5, 3, 18, 2, 3};
  for (const auto& [field, first] : firstLines) {
    consoleOpenHeadless(25);
    drawMenuHelp(field);
    const size_t count = menuHelpLines(field).size();
    EXPECT_EQ(count, lineCounts[field - 1]) << field;
    EXPECT_EQ(gridRowBytes(consoleGrid(), 5), "\xBA" + pad(first, 78) + "\xBA") << field;
    const int bottom = 3 + static_cast<int>(count) + 3;
    EXPECT_EQ(gridRowBytes(consoleGrid(), bottom).substr(29, 25), "Press any key to continue") << field;
    if (bottom < 24) {
      EXPECT_EQ(gridRowBytes(consoleGrid(), bottom + 1), std::string(80, ' ')) << field;
    }
  }
}

}  // namespace
