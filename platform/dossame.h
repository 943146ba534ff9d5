// Whether two DOS paths name one file: the same path, an alias, a link, or
// two drives mapped onto the same host directory. A copy must never open
// its source for writing.
#pragma once

#include <cstdint>
#include <string>

// same is true when both exist and are one host file. Fails with the DOS
// error of resolving either path.
uint16_t dosSameFile(const std::string& first, const std::string& second, bool& same);
