// The built-in file viewer: any file in text or hex, paged through an
// 8,192-byte window that slides over the file, with sideways scrolling and
// a search that ignores case. Keyboard and mouse (a key bar on row 0).
#pragma once

// Shows the file at the full DOS path until the user leaves with Esc. A file
// that cannot be found or opened is reported on the message line instead.
// The caller repaints the main screen afterwards.
void viewFile(const char* fullPath);
