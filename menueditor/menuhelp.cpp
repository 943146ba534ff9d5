/*
 * Holds the F1 help page of each of the seven form fields and draws it. The pages are looked up by
 * field number through helpPages. menuHelpLines hands back one page's text lines. drawMenuHelp
 * copies those lines between an empty first and last line and passes them to drawHelpPage with a
 * fixed colour and top row.
 */
#include "menueditor/menuhelp.h"

#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace {

constexpr std::string_view titleHelp[] = {
    " MENU TITLE:  The Main menu title is the heading displayed at the  top of the",
    "              menu. The title will be centered on the first line of the menu.",
};
constexpr std::string_view nameHelp[] = {
    " APPLICATION NAME:  The  application  name  consists of the text displayed on",
    "                    the menu to describe the selection.  A view  of  how  the",
    "                    menu  will  appear  can  be seen on the right half of the",
    "                    screen.",
};
constexpr std::string_view directoryHelp[] = {
    " INITIAL DIRECTORY: This  item  specifies  the  initial  directory,  and  may",
    "                    contain  a  disk  drive identifier.  If you desire to use",
    "                    the  directory  which  is  current  at   the   time   the",
    "                    application  is  called,  use a period  for the directory",
    "                    specification.",
};
constexpr std::string_view passwordHelp[] = {
    " PASSWORD : You  may type in a password you wish to specify for the this menu",
    "            selection.  If a password is  entered  here,  the  user  will  be",
    "            required to type it before VELTRANO will run the application.",
};
constexpr std::string_view commandHelp[] = {
    " APPLICATION   : This entry is used to specify the name of the  program  that",
    " SPECIFICATION : will be run when choosing this menu item. Arguments normally",
    "                 appearing on the command line are  also  specified  here. An",
    "                 application  specification  consists of a valid program name",
    "                 and its string of command line parameters. The program  name",
    "                 may include the full path name.",
    "",
    "                 The special command word RECONFIGURE may  be  used  here  to",
    "                 order  VELTRANO  to  reload  the  COMMAND LIST file when the",
    "                 defined item is selected.",
    "",
    "                 The special command word READMENU may be used here to  order",
    "                 VELTRANO  to  load another application menu when the defined",
    "                 menu item is selected. To specify the application menu  file",
    "                 place the file name in the default response box.",
    "",
    "                 The  special  command word QUIT may be used here to force an",
    "                 exit from VELTRANO, directly from an application menu.",
};
constexpr std::string_view promptHelp[] = {
    " PROMPT STRING: VELTRANO may be directed to prompt the user for input.  Enter",
    "                here the words you wish VELTRANO to use to prompt the user.",
};
constexpr std::string_view responseHelp[] = {
    " DEFAULT RESPONSE: Enter here the default response  to  your  prompt  string.",
    "                   The  default  answer is displayed after the prompting text",
    "                   and may be edited by the user.",
};

// The order follows MenuField, and a field number minus one picks the page: fieldCommand (5) gives
// index 4, commandHelp.
constexpr std::span<const std::string_view> helpPages[] = {
    titleHelp, nameHelp, directoryHelp, passwordHelp, commandHelp, promptHelp, responseHelp,
};

// In the PC text attribute byte the high nibble is the background and the low nibble the
// foreground: 32 is 0x20, so background 2 and foreground 0.
constexpr uint8_t helpAttr = 32;  // black on green
constexpr int helpTopRow = 3;

}  // namespace

// The field must be 1 to 7, fieldTitle to fieldResponse, since the value minus one indexes
// helpPages directly.
std::span<const std::string_view> menuHelpLines(int field) { return helpPages[field - 1]; }

// The page's text between two empty lines.
void drawMenuHelp(int field) {
  // Starts with one empty line so the text sits one row inside the box top; a matching empty line
  // is added after the text.
  std::vector<std::string> lines(1);
  // Each string_view is copied into a std::string because drawHelpPage takes the vector;
  // titleHelp's two lines thus become four lines with the empty ones.
  for (std::string_view text : menuHelpLines(field)) lines.emplace_back(text);
  lines.emplace_back();
  drawHelpPage(helpAttr, helpTopRow, lines);
}
