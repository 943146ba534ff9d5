/*
 * Tests the pull-down menus: the fixed texts of the menu bar and the menu lines, how a menu is
 * drawn and its rows highlighted, and pullDownMenus. That function takes scripted keys or pointer
 * events and returns the key of the chosen item, or 0 when nothing is chosen. Every test starts
 * with the command bar drawn so that closing a menu has a bar to restore. The keyboard cases also
 * check that the screen comes back cell for cell.
 */
#include "main/menus.h"

#include <ostream>
#include <string>
#include <vector>

#include "mainfixture.h"
#include "ui/keys.h"
#include "windows/state.h"

namespace {

class MenuTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    drawCommandBar();
  }
  // Cuts length characters from screen row r, starting at column c.
  static std::string at(int r, int c, int length) { return row(r).substr(static_cast<size_t>(c), static_cast<size_t>(length)); }
};

// Each menu's lines run from firstLine to lastLine: the title line, the border under it, then the
// items, each 27 characters wide. Its rectangle has one more row than that, filled by the shared
// menuBottomBorder.
TEST_F(MenuTest, LinesAreTheMenusTextsInTheirFrames) {
  EXPECT_EQ(std::string(menuBarText).size(), 80u);
  const auto text = [](int line) { return std::string(reinterpret_cast<const char*>(menuLines[static_cast<size_t>(line)].text)); };
  EXPECT_EQ(text(0), "   \xB3Sort\xB3");
  EXPECT_EQ(text(1), "\xDA\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC1" + std::string(17, '\xC4') + "\xBF");
  EXPECT_EQ(text(2), "\xB3 Filename .........   F7 \xB3");
  EXPECT_EQ(text(32), "y        \xB3Screen\xB3");
  EXPECT_EQ(text(33), "\xDA" + std::string(8, '\xC4') + "\xC1" + std::string(6, '\xC4') + "\xC1" + std::string(9, '\xC4') + "\xBF");
  EXPECT_EQ(text(45), "\xB3 Shell to DOS........ ^D \xB3");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(menuBottomBorder)),
            "\xC0\xC4\xC4\xC4\xC4\xC4 <ESC> to exit \xC4\xC4\xC4\xC4\xC4\xD9");
  // Every menu's border has a tee under each frame of its title, and the
  // items of every menu fill the rectangle's width.
  for (int m = 1; m <= menuCount; ++m) {
    const PullDownMenu& menu = pullDowns[m];
    // Rows top to bottom inclusive number bottom - top + 1, one more than the menu's own lines,
    // and the extra row is the bottom border.
    EXPECT_EQ(menu.lastLine - menu.firstLine + 1, menu.bottom - menu.top) << menu.title;
    EXPECT_EQ(menu.right - menu.left + 1, menuWidth) << menu.title;
    const std::string title = text(menu.firstLine);
    // A title must appear at the same offset in its menu's first line and in the 80-column bar
    // text, so the pulled-down frame sits under its title.
    EXPECT_EQ(title.substr(static_cast<size_t>(menu.titleLeft - menu.left), std::string(menu.title).size()), menu.title);
    EXPECT_EQ(std::string(menuBarText).substr(static_cast<size_t>(menu.titleLeft), std::string(menu.title).size()), menu.title);
    for (size_t i = 0; i < title.size(); ++i) {
      if (title[i] == '\xB3') {
        EXPECT_EQ(text(menu.firstLine + 1)[i], '\xC1') << menu.title;
      }
    }
    for (int line = menu.firstLine + 2; line <= menu.lastLine; ++line) EXPECT_EQ(text(line).size(), 27u) << line;
  }
}

// Menu 2, Files, is drawn at column 15. Its title line overlays row 0, its items start at row 2
// and its bottom border lands on row 14. Highlighting colours only columns 16 to 40, inside the
// frame. The second call returns row 3 to the line colour and highlights row 4.
TEST_F(MenuTest, DrawingAndHighlightUseTheMenuColours) {
  fullScreenWindow();
  drawPullDown(2);
  EXPECT_EQ(at(0, 15, 10), "   \xB3" "Files\xB3");
  EXPECT_EQ(at(2, 15, 27), "\xB3 Backup Files ....   ^B  \xB3");
  EXPECT_EQ(at(14, 15, 27), "\xC0\xC4\xC4\xC4\xC4\xC4 <ESC> to exit \xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(cell(2, 20).attr, color(colorMenuLine));
  highlightMenuRow(2, 1, 3);
  EXPECT_EQ(cell(3, 15).attr, color(colorMenuLine));
  EXPECT_EQ(cell(3, 16).attr, color(colorMenuSelect));
  EXPECT_EQ(cell(3, 40).attr, color(colorMenuSelect));
  EXPECT_EQ(cell(3, 41).attr, color(colorMenuLine));
  highlightMenuRow(2, 3, 4);
  EXPECT_EQ(cell(3, 20).attr, color(colorMenuLine));
  EXPECT_EQ(cell(4, 20).attr, color(colorMenuSelect));
}

// A named key script and the key pullDownMenus must return for it.
struct KeyPath {
  const char* name;
  std::vector<KeyCode> keys;
  KeyCode expected;
};
// Makes test output name each case instead of dumping its bytes.
void PrintTo(const KeyPath& c, std::ostream* out) { *out << c.name; }

class MenuKeys : public MenuTest, public ::testing::WithParamInterface<KeyPath> {};

TEST_P(MenuKeys, ReturnTheChosenKey) {
  // With no mouse, only the scripted keys drive the menus. The snapshot taken before opening must
  // match once they close.
  mouse.mousePresent = 0;
  const std::vector<Cell> before = cells();
  keys(GetParam().keys);
  EXPECT_EQ(pullDownMenus(), GetParam().expected);
  EXPECT_EQ(consoleStarvedReads(), 0) << "the menus closed before their keys ran out";
  EXPECT_EQ(cells(), before) << "the screen is back as it was";
  EXPECT_EQ(mouse.mouseHoldMode, 0);
}

// There are five menus: Right five times comes back to Directory, and Left twice from Directory
// reaches the same menu as Right three times, Sort. Directory opens with nothing highlighted, so
// Enter at once returns 0, while Left and Right highlight the first item of the menu they open.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, MenuKeys,
    ::testing::Values(
        KeyPath{"EnterAtOnceChoosesNothing", {keyEnter}, 0},
        KeyPath{"EscChoosesNothing", {keyDown, keyEsc}, 0},
        KeyPath{"DownEnterMakesADirectory", {keyDown, keyEnter}, keyIns},
        KeyPath{"LeftLeftDownEnterSortsByExtension", {keyLeft, keyLeft, keyDown, keyEnter}, keyF8},
        KeyPath{"TypedIInverts", {'I'}, 'I'},
        KeyPath{"LowerCaseCountsAsCapital", {'s'}, 'S'},
        KeyPath{"TypedGIsDroppedAndTheMenusStayOpen", {'G', keyDown, keyEnter}, keyIns},
        KeyPath{"TypedHIsDropped", {'H', keyEsc}, 0},
        KeyPath{"AltPIsTheLastTypedKey", {keyAltP}, keyAltP},
        // Left and Right highlight the new menu's first item.
        KeyPath{"FiveRightsComeBackToDirectory", {keyRight, keyRight, keyRight, keyRight, keyRight, keyEnter}, keyIns},
        KeyPath{"DownAfterRightTakesTheSecondItem", {keyRight, keyDown, keyEnter}, keyCtrlR},
        KeyPath{"RightWrapsToSort", {keyRight, keyRight, keyRight, keyEnter}, keyF7},
        KeyPath{"ItemsPastLine39AreReachedByMoving", {keyRight, keyRight, keyDown, keyDown, keyEnter}, 'H'},
        KeyPath{"UpStopsAtTheFirstItem", {keyDown, keyUp, keyUp, keyEnter}, keyIns},
        KeyPath{"DownTenTimesThenEnter",
                {keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyDown, keyEnter},
                'S'},
        KeyPath{"OtherKeysAreDropped", {'1', keyF9, keyDown, keyEnter}, keyIns}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuTest, ClosingRedrawsTheCommandBarAndPutsTheBarBack) {
  mouse.mousePresent = 0;
  // The bar row is set before opening so the test can see that closing puts the bar back on row 5
  // of window 0.
  windows[0].cursorRow = 5;
  keys({keyEsc});
  EXPECT_EQ(pullDownMenus(), 0);
  EXPECT_EQ(at(0, 0, 10), " UnTagAll ");
  EXPECT_EQ(cell(0, 1).attr, color(colorMenuSelect));
  EXPECT_EQ(activeRow(), 5);
  EXPECT_EQ(screen.winLeft, windows[0].left);
  EXPECT_EQ(screen.winTop, windows[0].topRow);
}

// Pointer events, then keys, both scripted before the menus open, and the key expected back.
struct MousePath {
  const char* name;
  std::vector<MouseEvent> events;
  std::vector<KeyCode> keys;
  KeyCode expected;
};
void PrintTo(const MousePath& c, std::ostream* out) { *out << c.name; }

class MenuMouse : public MenuTest, public ::testing::WithParamInterface<MousePath> {};

TEST_P(MenuMouse, ReturnTheChosenKey) {
  // The events are queued ahead of the keys, so every pointer move happens before the first key is
  // read.
  for (const MouseEvent& event : GetParam().events) consoleScriptMouse(event);
  keys(GetParam().keys);
  EXPECT_EQ(pullDownMenus(), GetParam().expected);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// Files' title lies under column 20 and DosMisc's under column 70. Row 12, column 70 is outside
// Files' columns, so the highlight stays on the row 5 item. A press on an item returns its key
// with no key typed, and any right click cancels.
INSTANTIATE_TEST_SUITE_P(
    Pointer, MenuMouse,
    ::testing::Values(
        // Resting on a title pulls its menu down without a click.
        MousePath{"HoverOpensFiles", {{0, 20, 0}}, {keyDown, keyEnter}, keyCtrlB},
        MousePath{"HoverOpensDosMisc", {{0, 70, 0}}, {keyDown, keyDown, keyEnter}, 'G'},
        // The highlight stays where the pointer last crossed the items.
        MousePath{"HighlightFollowsThePointer", {{0, 20, 0}, {3, 20, 0}, {5, 20, 0}, {12, 70, 0}}, {keyEnter},
                  keyShiftF10},
        MousePath{"LeftPressOnAnItemChoosesIt", {{0, 20, 0}, {3, 20, 0}, {3, 20, mouseLeft}}, {}, keyCtrlK},
        MousePath{"RightClickOnAnItemCancels", {{0, 20, 0}, {3, 20, 0}, {3, 20, mouseRight}}, {}, 0},
        MousePath{"RightClickAnywhereCancels", {{12, 70, mouseRight}}, {}, 0},
        MousePath{"LeftClickOutsideTheItemsCloses", {{20, 5, mouseLeft}}, {}, 0},
        MousePath{"LeftClickOnTheFrameCloses", {{1, 40, mouseLeft}}, {}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuTest, LeftOnTheTitleRowMovesThePointerOffTheOldTitle) {
  // The pointer rests on a title at column 36, so that title's menu is pulled down first. Left
  // then changes menus, and the pointer is moved so the old title cannot pull its menu down again.
  consoleScriptMouse({0, 36, 0});
  keys({keyLeft, keyDown, keyEnter});
  // The pointer goes to column 27 of row 0, between the titles, so Files
  // stays pulled down; its first item is highlighted by Down.
  EXPECT_EQ(pullDownMenus(), keyCtrlB);
  mousePoll();
  EXPECT_EQ(mouse.mouseRow, 0);
  EXPECT_EQ(mouse.mouseCol, 27);
}

}  // namespace
