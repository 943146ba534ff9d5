// Running, editing and listing the file under the selection bar: X runs a
// program (asking for its command line) or hands the file to the extcmd
// command for its extension; E hands it to the editor, L to the viewer.
#pragma once

// Works on the active window's current record.
void executeFile();
// edit: the editcmd program; otherwise the listcmd program, or the built-in
// viewer when listcmd is not set.
void editOrListFile(bool edit);

// The main loop's commands on the current entry (index): X opens a
// directory, a drive or an archive file in the active window and runs
// anything else; E edits, then re-reads the window; L lists a file.
void runOrOpen(int index);
void editCommand(int index);
void listCommand(int index);
