// Deleting the current or tagged files of the active window and setting or
// clearing one of their DOS attributes, selected by the key that was pressed.
#pragma once

#include <string>

#include "platform/console.h"

// D deletes; Shift-F1 to Shift-F6, Ctrl-F1 and Ctrl-F2 set or clear the
// archive, hidden, read-only and system bits. Asks which files and for a
// confirmation, shows each file on the message line, then re-reads the
// active window. Other keys are ignored.
void fileOperationCommand(KeyCode key);

// Applies the attribute change of key to the file at path and, only when
// DOS took it, to record index of the active window. Directories are left
// alone.
void setFileAttribute(KeyCode key, int index, const std::string& path);
