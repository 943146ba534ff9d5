/*
 * Holds the installer's state in the global qzinst and runs its option form. loadInstaller fills
 * the settings from the file, drawForm paints labels and every value, and runForm passes an item
 * number to editItem until F5 or F9. Items 1 to 18 use their row of the options table, whose kind
 * picks the editor; higher items are on/off switches kept as set-means-off bits of settings.off.
 * Each editor writes back unless Esc ended it and returns that key, from which runForm picks the
 * next item. runForm redraws the whole form only after F1 or F3, so drawForm must run first.
 */
#include "installer/form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/textlines.h"
#include "installer/colours.h"
#include "installer/help.h"
#include "platform/dos.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "ui/fieldeditor.h"
#include "ui/keys.h"

// loadInstaller replaces this whole with a default Installer before reading the file.
Installer qzinst;

namespace {

constexpr uint8_t headerAttr = 0x0F;
constexpr uint8_t labelAttr = 0x07;
constexpr uint8_t valueAttr = 0x0E;
constexpr uint8_t editAttr = 0x4F;
constexpr uint8_t statusAttr = 0x20;
constexpr uint8_t messageAttr = 0x4F;

constexpr int offRow = 22;
constexpr int messageRow = 23;
constexpr int statusRow = 24;
constexpr int offColumn = 37;
constexpr int extcmdNumberColumn = 7;
constexpr size_t extcmdHeld = extcmdSize - 1;  // the form holds 127 of an entry's characters
// editMaxfiles raises any smaller entry to this value.
constexpr int maxfilesMinimum = 100;

enum class Kind : uint8_t { text, extcmd, number, choice };

// A choice's words as the form shows them, in the order a key steps
// through them; the index is the setting's enum value.
struct Choice {
  const char* const* words;
  int count;
  int (*get)(const Settings&);
  void (*set)(Settings&, int);
};

constexpr const char* onOffWords[] = {"OFF", "ON "};

// Each choice's get casts the setting's enum to an index into its words, and set casts it back. So
// count must equal the number of words, and the enum's values must run from 0 in the words' order.
const Choice memoryChoice{memoryWords, 4, [](const Settings& s) { return static_cast<int>(s.memory); },
                          [](Settings& s, int i) { s.memory = static_cast<StoreKind>(i); }};
const Choice sortChoice{sortWords, 6, [](const Settings& s) { return static_cast<int>(s.sortorder); },
                        [](Settings& s, int i) { s.sortorder = static_cast<SortOrder>(i); }};
const Choice videoChoice{videoWords, 3, [](const Settings& s) { return static_cast<int>(s.video); },
                         [](Settings& s, int i) { s.video = static_cast<VideoChoice>(i); }};
// The on/off choices map false to index 0, "OFF", and true to 1, "ON ". The trailing blank makes
// both words three columns wide, so stepping leaves no stray character.
const Choice menuOnChoice{onOffWords, 2, [](const Settings& s) { return s.menu_on ? 1 : 0; },
                          [](Settings& s, int i) { s.menu_on = i == 1; }};
const Choice minimizeChoice{onOffWords, 2, [](const Settings& s) { return s.minimize ? 1 : 0; },
                            [](Settings& s, int i) { s.minimize = i == 1; }};

// One form field. column and row locate the field's first cell just inside its bracket; width is
// how many columns it shows, and held is how many characters its editor keeps. text is used only
// by Kind::text and choice only by Kind::choice.
struct OptionItem {
  const char* label;  // drawn 13 columns left of the field, its bracket included
  int column;
  int row;
  int width;
  Kind kind;
  int held = 0;
  uint8_t mode = fieldText;
  std::string Settings::*text = nullptr;
  const Choice* choice = nullptr;
};

// Row i-1 is item i. The 13 columns left of each field hold its 12-character label and the opening
// bracket, so labels start at column 0 or 41.
const OptionItem options[optionItems] = {
    {"apps      = ", 13, 2, 24, Kind::text, 63, fieldCapitals, &Settings::apps},
    {"arcext    = ", 13, 3, 3, Kind::text, 3, fieldCapitals, &Settings::arcext},
    {"editcmd   = ", 13, 4, 24, Kind::text, 63, fieldCapitals, &Settings::editcmd},
    {"extcmd(  )= ", 13, 5, 24, Kind::extcmd, static_cast<int>(extcmdHeld)},
    {"filemask  = ", 13, 6, 12, Kind::text, 12, fieldCapitals, &Settings::filemask},
    {"leftdir   = ", 13, 7, 24, Kind::text, 63, fieldCapitals, &Settings::leftdir},
    {"listcmd   = ", 13, 8, 24, Kind::text, 63, fieldCapitals, &Settings::listcmd},
    {"maxfiles  = ", 13, 9, 4, Kind::number, 4, fieldNumeric},
    {"memory    = ", 13, 10, 8, Kind::choice, 0, fieldText, nullptr, &memoryChoice},
    {"menu_on   = ", 54, 2, 3, Kind::choice, 0, fieldText, nullptr, &menuOnChoice},
    {"minimize =  ", 54, 3, 3, Kind::choice, 0, fieldText, nullptr, &minimizeChoice},
    {"packcmd   = ", 54, 4, 24, Kind::text, 63, fieldCapitals, &Settings::packcmd},
    {"rightdir  = ", 54, 5, 24, Kind::text, 63, fieldCapitals, &Settings::rightdir},
    {"sortorder = ", 54, 6, 6, Kind::choice, 0, fieldText, nullptr, &sortChoice},
    {"tempdir   = ", 54, 7, 24, Kind::text, 63, fieldCapitals, &Settings::tempdir},
    {"unpackcmd = ", 54, 8, 24, Kind::text, 63, fieldCapitals, &Settings::unpackcmd},
    {"video     = ", 54, 9, 3, Kind::choice, 0, fieldText, nullptr, &videoChoice},
    {"zipcoment = ", 54, 10, 24, Kind::text, 63, fieldCapitals, &Settings::zipcoment},
};

const char* const featureLines[] = {
    "Copy               [   ]   Show dir. on right [   ]   Backup files        [   ]",
    "Move               [   ]   New path for left  [   ]   Shell to DOS        [   ]",
    "Delete             [   ]   New path for right [   ]   Rename file or dir .[   ]",
    "Xecute             [   ]   Set archive bit    [   ]   Quit: Current dir.  [   ]",
    "Pick               [   ]   Clear archive bit  [   ]   Set file mask       [   ]",
    "List               [   ]   Hide files         [   ]   Print directory     [   ]",
    "Edit               [   ]   Unhide files       [   ]   Superdirectory      [   ]",
    "Make new dir.      [   ]   Protect files      [   ]   Set system bit      [   ]",
    "Remove directory   [   ]   Un-Protect files   [   ]   Clear system bit    [   ]",
    "Show dir. on left  [   ]   Convert archives   [   ]",
};
// Switch rows start here too, since switchPosition puts k = 1 on row 12.
constexpr int firstFeatureRow = 12;

// "[", the four arrows, then the keys.
const char statusLine[] =
    "[\x18\x19\x1A\x1B] to move  [F1] Help  [F3] Install Colors  [F5] Quit: No changes  [F9] Done";

void putAt(int column, int row, uint8_t attribute, const std::string& text) {
  gotoXY(column, row);
  putString(attribute, text.c_str());
}

// Switch k (1 to 29) down the first column, then the second, then the third.
void switchPosition(int item, int& column, int& row) {
  // Example: item 30 gives k = 12, which places it in the second column, second line, at column 47
  // and row 13.
  const int k = item - optionItems;
  if (k <= 10) {
    column = 20;
    row = k + 11;
  } else if (k <= 20) {
    column = 47;
    row = k + 1;
  } else {
    column = 75;
    row = k - 9;
  }
}

// Item 19 maps to bit 0 (value 1) and item 47 to bit 28.
uint32_t switchBit(int item) { return 1u << (item - firstSwitchItem); }

// A set bit means the feature is switched off, so a clear bit shows ON.
bool switchedOn(int item) { return (qzinst.settings.off & switchBit(item)) == 0; }

std::string maxfilesText(int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", value);
  return text;
}

void showOffValue() {
  char text[24];
  // The blanks after the number erase the digits of a longer total drawn earlier.
  std::snprintf(text, sizeof text, "%-lu        ", static_cast<unsigned long>(qzinst.settings.off));
  putAt(offColumn, offRow, labelAttr, text);
}

void showExtcmdNumber() {
  char number[8];
  // One-based and two columns wide. The label starts at column 0, so column 7 falls just inside
  // the parentheses of "extcmd(  )".
  std::snprintf(number, sizeof number, "%2d", static_cast<int>(qzinst.extcmdIndex + 1));
  putAt(extcmdNumberColumn, options[extcmdItem - 1].row, valueAttr, number);
}

void showValue(int item) {
  const Settings& s = qzinst.settings;
  if (item >= firstSwitchItem) {
    int column = 0, row = 0;
    switchPosition(item, column, row);
    putAt(column, row, valueAttr, onOffWords[switchedOn(item) ? 1 : 0]);
    return;
  }
  const OptionItem& o = options[item - 1];
  std::string text;
  switch (o.kind) {
    case Kind::text: text = s.*o.text; break;
    case Kind::extcmd:
      showExtcmdNumber();
      text = s.extcmd[qzinst.extcmdIndex];
      break;
    case Kind::number: text = maxfilesText(s.maxfiles); break;
    case Kind::choice: text = o.choice->words[o.choice->get(s)]; break;
  }
  // Padding to the field width clears anything a longer earlier value left inside the brackets.
  putAt(o.column, o.row, valueAttr, padTo(text, static_cast<size_t>(o.width)));
}

// A field left as it was shown keeps its value whole: a value read from the
// file may be longer than the field holds, and passing through must not cut it.
KeyCode editText(const OptionItem& o) {
  // Padded to held so the editor starts with a full-length buffer; only a changed buffer is
  // stored, with the padding trimmed.
  const std::string shown = padTo(qzinst.settings.*o.text, static_cast<size_t>(o.held));
  std::string buffer = shown;
  const KeyCode key = editField(buffer, o.held, o.width, o.column, o.row, o.mode, editAttr, FieldKeys::installer);
  if (key != keyEsc && buffer != shown) qzinst.settings.*o.text = std::string(trimRight(buffer));
  return key;
}

KeyCode editMaxfiles(const OptionItem& o) {
  // Four characters in and out. Esc or an unchanged buffer keeps the setting; otherwise a blank or
  // small entry is raised to maxfilesMinimum, so "  50" or "    " becomes 100.
  const std::string shown = padTo(maxfilesText(qzinst.settings.maxfiles), 4);
  std::string buffer = shown;
  const KeyCode key = editField(buffer, 4, 4, o.column, o.row, fieldNumeric, editAttr, FieldKeys::installer);
  // Only digits and leading blanks can be in the buffer.
  if (key != keyEsc && buffer != shown)
    qzinst.settings.maxfiles = std::max<int16_t>(static_cast<int16_t>(std::strtol(buffer.c_str(), nullptr, 10)), maxfilesMinimum);
  return key;
}

// PgUp and PgDn move through the entries without leaving the item; a new
// entry opens after the last one when that is not empty.
KeyCode editExtcmd(const OptionItem& o) {
  // loadInstaller leaves at least one entry, so list[extcmdIndex] exists from the first call.
  // extcmdIndex persists between calls.
  std::vector<std::string>& list = qzinst.settings.extcmd;
  for (;;) {
    showExtcmdNumber();
    const std::string shown = padTo(list[qzinst.extcmdIndex], extcmdHeld);
    std::string buffer = shown;
    const KeyCode key = editField(buffer, static_cast<int>(extcmdHeld), o.width, o.column, o.row, fieldText,
                                  editAttr, FieldKeys::installer);
    // Esc discards the edit and reopens the same entry, so Esc never leaves this field.
    if (key == keyEsc) continue;
    // The entry is stored before paging, so PgUp and PgDn keep what was typed.
    if (buffer != shown) list[qzinst.extcmdIndex] = std::string(trimRight(buffer));
    const std::string& text = list[qzinst.extcmdIndex];
    if (key == keyPgUp) {
      if (qzinst.extcmdIndex > 0) --qzinst.extcmdIndex;
    } else if (key == keyPgDn) {
      // Example: with one entry "list ^.doc" at index 0, PgDn appends an empty entry and moves to
      // index 1. A second PgDn there does nothing, because that entry is empty.
      if (qzinst.extcmdIndex + 1 < list.size()) {
        ++qzinst.extcmdIndex;
      } else if (!text.empty() && list.size() < installerExtcmdLimit) {
        list.emplace_back();
        ++qzinst.extcmdIndex;
      }
    } else {
      // Any other key stores the edit and leaves the field, with extcmdIndex still on the entry
      // last shown.
      return key;
    }
  }
}

// These keys leave a choice or switch; all others, Left and Right included, step it.
bool endsChoice(KeyCode key) {
  switch (key) {
    case keyTab:
    case keyEnter:
    case keyEsc:
    case keyShiftTab:
    case keyF1:
    case keyF3:
    case keyHome:
    case keyUp:
    case keyEnd:
    case keyDown:
    case keyF5:
    case keyF9: return true;
    default: return false;
  }
}

// Every other key steps to the next word, after the last back to the first.
KeyCode stepChoice(int column, int row, const char* const* words, int count, int& state) {
  for (;;) {
    putAt(column, row, editAttr, words[state]);
    const KeyCode key = readKey();
    if (endsChoice(key)) return key;
    // Wraps after the last word, so ON steps to OFF and OFF to ON.
    state = (state + 1) % count;
  }
}

KeyCode editChoice(const OptionItem& o) {
  // state starts at the setting's own index and is stored only when the ending key is not Esc. The
  // stepped word stays on screen until editItem redraws the value.
  int state = o.choice->get(qzinst.settings);
  const KeyCode key = stepChoice(o.column, o.row, o.choice->words, o.choice->count, state);
  if (key != keyEsc) o.choice->set(qzinst.settings, state);
  return key;
}

KeyCode editSwitch(int item) {
  int column = 0, row = 0;
  switchPosition(item, column, row);
  int state = switchedOn(item) ? 1 : 0;
  const KeyCode key = stepChoice(column, row, onOffWords, 2, state);
  if (key != keyEsc) {
    // State 0 (OFF) sets the item's bit, and state 1 clears it.
    if (state == 0)
      qzinst.settings.off |= switchBit(item);
    else
      qzinst.settings.off &= ~switchBit(item);
  }
  showOffValue();
  return key;
}

// The values stay on the form: the user may mend the cause and press F9
// again, or leave with F5.
void showWriteFailure(const std::string& text) {
  // The message is cut to the screen's 80 columns and centred; a 40-character message starts at
  // column 20.
  const std::string message = cutTo(text, 80);
  fullScreenWindow();
  // The row is blanked first so a shorter message leaves nothing of an earlier one.
  putAt(0, messageRow, labelAttr, std::string(80, ' '));
  putAt(static_cast<int>((80 - message.size()) / 2), messageRow, messageAttr, message);
}

}  // namespace

void loadInstaller(const char* argument) {
  qzinst = Installer{};
  // The drive and directory current at entry are put back after the file is read.
  const int drive = dosGetDrive();
  std::string dir;
  dosGetCurDir(drive, dir);
  if (argument && *argument) {
    // The screen shows code page 437; a host path comes as UTF-8.
    if (!hostToCp437(argument, qzinst.fileName)) qzinst.fileName = argument;
    // Without an argument, both fileName and filePath keep their default.
    qzinst.filePath = dosPathOfArgument(argument);
  }
  readCommandList(qzinst.filePath, qzinst.settings);
  dosSelectDrive(drive);
  // The leading backslash makes the saved directory count from the drive's root.
  dosChDir("\\" + dir);
  // Every extcmd editor reads list[extcmdIndex], so the list needs at least one entry.
  if (qzinst.settings.extcmd.empty()) qzinst.settings.extcmd.emplace_back();
}

void drawForm() {
  fullScreenWindow();
  screen.textAttr = labelAttr;
  clearWindow();
  const std::string prefix = "VELTRANO configuration file: ";
  // The end of a long name is kept so the header fits within 80 columns; the header is then
  // centred.
  const std::string header = prefix + tailTo(qzinst.fileName, 80 - prefix.size());
  putAt(static_cast<int>((80 - header.size()) / 2), 0, headerAttr, header);

  for (int row = 2; row <= 10; ++row) {
    std::string line(80, ' ');
    for (const OptionItem& o : options) {
      if (o.row != row) continue;
      std::string part = std::string(o.label) + "[" + std::string(static_cast<size_t>(o.width), ' ') + "]";
      // Each label with its bracketed empty field is laid into a line of 80 blanks at o.column -
      // 13, so both columns of a row share one line.
      line.replace(static_cast<size_t>(o.column - 13), part.size(), part);
    }
    putAt(0, row, labelAttr, std::string(trimRight(line)));
  }
  for (int i = 0; i < 10; ++i) putAt(0, firstFeatureRow + i, labelAttr, featureLines[i]);
  putAt(0, offRow, labelAttr, "                               off = ");
  showOffValue();
  putAt(0, statusRow, statusAttr, statusLine);
  for (int item = 1; item <= lastItem; ++item) showValue(item);
}

KeyCode editItem(int item) {
  KeyCode key = keyEsc;
  if (item >= firstSwitchItem) {
    key = editSwitch(item);
    // Redraws in the value colour over the editor's colour, showing the stored value, which after
    // Esc is the old one.
    showValue(item);
    return key;
  }
  const OptionItem& o = options[item - 1];
  switch (o.kind) {
    case Kind::text: key = editText(o); break;
    case Kind::extcmd: key = editExtcmd(o); break;
    case Kind::number: key = editMaxfiles(o); break;
    case Kind::choice: key = editChoice(o); break;
  }
  showValue(item);
  return key;
}

bool saveInstaller() {
  // extcmd lengths are checked before writing; a too-long entry leaves the file unwritten.
  if (const ExtcmdExcess tooLong = firstExtcmdTooLong(qzinst.settings); tooLong.index >= 0) {
    // The entry becomes the one the extcmd field shows and edits.
    qzinst.extcmdIndex = static_cast<size_t>(tooLong.index);
    // runForm's loop then reopens the extcmd field on that entry. For example, index 2 with an
    // excess of 5 reads "extcmd(3) is 5 characters too long for its line."
    qzinst.item = extcmdItem;
    showValue(extcmdItem);
    showWriteFailure("Not saved: extcmd(" + std::to_string(tooLong.index + 1) + ") is " +
                     std::to_string(tooLong.excess) + " characters too long for its line.");
    return false;
  }
  const uint16_t error = writeCommandList(qzinst.filePath, qzinst.settings);
  if (error == dosOk) return true;
  showWriteFailure(notSavedMessage(error));
  return false;
}

FormEnd runForm() {
  qzinst.item = 1;
  qzinst.extcmdIndex = 0;
  for (;;) {
    const KeyCode key = editItem(qzinst.item);
    switch (key) {
      case keyTab:
      case keyEnter:
      // Forward keys wrap from the last item to item 1, and backward keys from item 1 to the last.
      case keyDown: qzinst.item = qzinst.item == lastItem ? 1 : qzinst.item + 1; break;
      case keyShiftTab:
      case keyUp: qzinst.item = qzinst.item == 1 ? lastItem : qzinst.item - 1; break;
      case keyHome: qzinst.item = 1; break;
      case keyEnd: qzinst.item = lastItem; break;
      case keyF1:
        showOptionHelp(qzinst.item);
        // The help and colour screens cover the whole form, so it is drawn again; the item stays
        // the same.
        drawForm();
        break;
      case keyF3:
        installColours(qzinst.settings);
        drawForm();
        break;
      case keyF5: return FormEnd::quit;
      case keyF9:
        // A failed save keeps the loop on the item saveInstaller left: the current one, or the
        // extcmd field.
        if (saveInstaller()) return FormEnd::done;
        break;
      // Any other key, Esc included, reopens the same item.
      default: break;
    }
  }
}
