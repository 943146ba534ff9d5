// Commands on the active window's directory as a whole or on one of its
// entries: make and remove a subdirectory, rename an entry, and print the
// window's listing on the printer.
#pragma once

// Ins: asks for a name and makes that subdirectory of the window's
// directory; nothing in an archive listing or a super directory.
void makeDirectory();
// Del: removes the current entry when it is an empty subdirectory, without
// a question.
void removeDirectory();
// Ctrl-N: asks for a new name (or a path on the same drive) for the current
// entry, renames it and puts the bar on it wherever it is sorted to.
void renameEntry();
// Alt-P: the window's listing, one line per entry as the window shows it,
// with a title and the directory's size, as one print job.
void printListing();
