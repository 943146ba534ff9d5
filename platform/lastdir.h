// Quitting into a directory: a program cannot change its parent shell's
// directory, so VELTRANO writes the host path of the directory it ends in to
// the file that VELTRANO_LASTDIR names, and a shell function changes there.
#pragma once

#include <string>

// Writes the host path of the DOS directory dosPath to the file named by
// VELTRANO_LASTDIR (replacing it). Does nothing when the variable is unset
// or empty. Returns false when the path or the file could not be written.
bool writeLastDirectory(const std::string& dosPath);
