/*
 * Holds one help page per option item in the form's order, plus one page shared by every feature
 * switch, and shows an item's page on the whole screen. optionHelpLines builds the page: three
 * labelled lines for the option, its default and its purpose, then the discussion. The
 * discussion's first line takes the DISCUSSION label, and its other lines are indented to line up
 * with the text after the labels. showOptionHelp passes the lines to drawHelpPage and waits for
 * one key; redrawing the form afterwards is left to the caller.
 */
#include "installer/help.h"

#include "config/textlines.h"
#include "installer/form.h"
#include "screen/screen.h"
#include "ui/dialogs.h"

namespace {

constexpr uint8_t pageAttr = 0x4F;
constexpr int topRow = 3;
// Every line is padded to this width before it is drawn.
constexpr size_t pageWidth = 78;
// The width of each label such as " OPTION         : " (a blank, the word, blanks, a colon and a
// blank). Continuation lines start here, under the text that follows the labels.
constexpr size_t textColumn = 18;

// One page's content; option, defaultValue and purpose fill the three labelled lines.
struct HelpPage {
  const char* option;
  const char* defaultValue;
  const char* purpose;
  // The first goes on the DISCUSSION line, the rest below it at the text
  // column; "" is an empty line.
  std::vector<const char*> discussion;
};

// Two discussion lines held apart from the pages and used by the MEMORY page's entries.
const char* const scrollFour[] = {"You may scroll through these four values  by  pressing  any",
                                  "key except HOME, END, TAB, UpArrow or DnArrow."};

// Pages of items 1 to 18 in the form's order, then the page of off=.
const HelpPage pages[] = {
    {"APPS",
     "none",
     "define the file name of the start up application menu",
     {"The application menu named here is active when VELTRANO",
      "starts.  Custom menus make it simple to run frequently used",
      "programs or DOS commands with a key or two.  Another menu",
      "may be loaded later, from the menu itself.", ""}},
    {"ARCEXT",
     "arc",
     "file name extension for ARC format archived files",
     {"Several packing programs handle the ARC format, and each",
      "may give its archives an extension of its own.  Enter the",
      "extension used by the packer that creates your ARC format",
      "archives: VELTRANO then opens files with this extension as",
      "ARC archives and hands them to the PACKCMD and UNPACKCMD", "programs.", ""}},
    {"EDITCMD",
     "ed",
     "specify name of program used to EDIT files",
     {"The program called by VELTRANO's EDIT feature, normally",
      "your word processor or text editor.  The name of the",
      "current file is added to the command.", ""}},
    {"EXTCMD",
     "none",
     "define actions to perform when files are executed",
     {"The DOS command issued when a file with the given extension",
      "is executed.  A caret (^) followed by the extension stands",
      "for the name of the file being executed.  For example:",
      "",
      "EXTCMD=list ^.doc",
      "EXTCMD=list ^.txt",
      "EXTCMD=qc ^.c /h",
      "",
      "Files ending in DOC or TXT are then passed to LIST, so that",
      "executing README.TXT issues LIST README.TXT, and executing",
      "HELLO.C passes QC HELLO.C /H to DOS.",
      "",
      "Give one EXTCMD line for each extension; an empty line is",
      "left out when the file is written.",
      "",
      "Use the PgUp and PgDn keys to scroll through the list  when",
      "editing the EXTCMD lines in QZINST."}},
    {"FILEMASK",
     "*.*",
     "specify the file mask in effect when VELTRANO starts",
     {"DOS wild cards, * and ?, may be used: only the files that",
      "match the mask are shown in the file windows.  *.* shows",
      "every file.", ""}},
    {"LEFTDIR",
     "current directory when invoking VELTRANO",
     "define directory displayed in left window at start up",
     {"The directory shown in the left window when VELTRANO",
      "starts, given as a full path with its drive letter.",
      "Without it the default drive and directory are shown.", ""}},
    {"LISTCMD",
     "list",
     "specify name of program used to LIST files",
     {"An external viewer, called by VELTRANO's LIST feature in",
      "place of the built-in one.  The name of the current file",
      "is added to the command.  Leave it empty to use the",
      "built-in viewer.", ""}},
    {"MAXFILES",
     "2500",
     "define the maximum number of files per file window",
     {"The number of files each file window can hold.  The upper",
      "limit depends on the EXTENDED, EXPANDED, DOS or DISK memory",
      "available; a value below 100 is taken as 100.", ""}},
    {"MEMORY",
     "EXTENDED",
     "specify type of memory in which to store file information",
     {"The memory that holds the information shown in the file",
      "windows: EXTENDED, EXPANDED, DOS or DISK.  When the chosen",
      "kind is missing or too small, another one is tried.",
      "",
      "DISK keeps the information in two files in the root of",
      "drive C:.",
      "",
      scrollFour[0],
      scrollFour[1]}},
    {"MENU_ON",
     "NO",
     "Displays APPS menu immediately on startup if set to YES",
     {"With YES the current application menu (the APPS= option)",
      "is active when VELTRANO starts, so that its programs can",
      "be chosen at once.  With NO VELTRANO starts in its file",
      "windows.",
      "",
      "You may toggle between the YES and NO settings by  pressing",
      "any key except HOME, END, TAB, UpArrow or DnArrow."}},
    {"MINIMIZE",
     "OFF",
     "specifies whether memory usage should be minimized",
     {"With ON, VELTRANO occupies only 7K of memory while it runs",
      "an Xecuted file or a menu application, and leaves the rest",
      "to that program.  With OFF it stays in memory whole and",
      "comes back a little faster.",
      "",
      "You may toggle between the OFF and ON settings by  pressing",
      "any key except HOME, END, TAB, UpArrow or DnArrow."}},
    {"PACKCMD",
     "pack",
     "specify name of program used to pack & create ARC archives",
     {"The program normally used to create ARC archives.  It must",
      "accept the same command line as the PKPACK.EXE packer.",
      "VELTRANO calls it for any packing needed, when files are",
      "copied into an ARC archive or archives converted to ARC.",
      "Give the name as you would type it at the DOS prompt.", ""}},
    {"RIGHTDIR",
     "none",
     "define directory displayed in right window at start up",
     {"The directory shown in the right window when VELTRANO",
      "starts, given as a full path with its drive letter.",
      "Without it the right window starts empty.", ""}},
    {"SORTORDER",
     "NOSORT",
     "define the sort order of the files at start up",
     {"The order in which the files of both windows are listed",
      "when VELTRANO starts:",
      "",
      "NOSORT   as found in directory",
      "BYNAME   by name, ascending alphabetically",
      "BYDATE   by date and time, most recent first",
      "BYSIZE   by size, smallest files first",
      "BYEXT    by extension, ascending alphabetically",
      "BYPATH   by directory path, ascending alphabetically",
      "",
      "The order can be changed later while VELTRANO runs.",
      "",
      "You may scroll through these six  values  by  pressing  any",
      "key except HOME, END, TAB, UpArrow or DnArrow."}},
    {"TEMPDIR",
     "C:\\QZTEMP  (created by VELTRANO if necessary)",
     "define directory for placing VELTRANO's temporary files",
     {"VELTRANO creates temporary files in this directory and",
      "erases them when done.  The directory should serve only",
      "this purpose, and it must hold no files for the automatic",
      "archiving features to work.",
      "Give a full path with its drive letter, such as D:\\TEMP.", ""}},
    {"UNPACKCMD",
     "unpack",
     "specify name of program used to unpack ARC, archived files",
     {"The program normally used to unpack ARC archives.  It must",
      "accept the same command line as the PKUNPACK.EXE unpacker.",
      "VELTRANO calls it for any unpacking needed, when files are",
      "copied out of an ARC archive or a member is viewed.",
      "Give the name as you would type it at the DOS prompt.", ""}},
    {"VIDEO",
     "CGA",
     "defines the video mode used by VELTRANO",
     {"MDA or CGA give a display of 25 lines.  EGA gives 43 lines",
      "on an EGA card and 50 lines on a VGA card; without such a",
      "card 25 lines are shown.  A screen that is already in",
      "43/50-line mode stays so whatever the setting.",
      "",
      "Ctrl-T switches between the two while VELTRANO runs.",
      "",
      "You may scroll through these three values by pressing any",
      "key except HOME, END, TAB, UpArrow or DnArrow."}},
    {"ZIPCOMENT",
     "none",
     "specifies the file which contains ZIP file comments",
     {"The ZIP format allows a comment in each archive.  This",
      "names the file whose text is added as the comment to new",
      "ZIP files that VELTRANO creates.", ""}},
    {"OFF",
     "0",
     "designate the VELTRANO features to deactivate",
     {"Features of VELTRANO may be switched off at start, to limit",
      "the program for a novice or to restrict access to the",
      "user's files.  A feature switched off answers its key with",
      "a message.  The number after off = sums the switches OFF.",
      "",
      "You may toggle between the OFF and ON settings by  pressing",
      "any key except HOME, END, TAB, UpArrow or DnArrow."}},
};

// Items 1 to 18 get pages 0 to 17. Every other number, including the switches 19 to 47, gets the
// last page, the one for off. For example, item 4 gives page 3 (EXTCMD), and item 25 gives page
// 18.
const HelpPage& pageOf(int item) { return pages[item >= 1 && item <= optionItems ? item - 1 : optionItems]; }

}  // namespace

std::vector<std::string> optionHelpLines(int item) {
  const HelpPage& page = pageOf(item);
  // The three header lines always come first, in this order, whatever the discussion holds.
  std::vector<std::string> lines = {
      padTo(std::string(" OPTION         : ") + page.option, pageWidth),
      padTo(std::string(" DEFAULT VALUE  : ") + page.defaultValue, pageWidth),
      padTo(std::string(" PURPOSE        : ") + page.purpose, pageWidth),
  };
  // A page with no discussion entries would get no DISCUSSION line at all.
  for (size_t i = 0; i < page.discussion.size(); ++i) {
    // Copied into a std::string so the label or indent can be joined to it with +.
    const std::string text = page.discussion[i];
    // Only the first entry carries the label. A later "" stays empty rather than becoming a bare
    // indent, and padding turns it into a blank line.
    if (i == 0)
      lines.push_back(padTo(" DISCUSSION     : " + text, pageWidth));
    else
      lines.push_back(padTo(text.empty() ? text : std::string(textColumn, ' ') + text, pageWidth));
  }
  return lines;
}

void showOptionHelp(int item) {
  fullScreenWindow();
  // The page starts on row 3 and uses the page attribute throughout.
  drawHelpPage(pageAttr, topRow, optionHelpLines(item));
  // The key is read only to end the page and is dropped; runForm then draws the form again.
  readKey();
}
