// Members read in-process (tarballs, 7z and LZH archives through
// platform/tararchives.h) written out as new files: the archive as the
// walks read it, and one member's data into a file that did not exist.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/tararchives.h"

// The archive open on fd (kept open by the caller) as a walk reads it. A
// stop signal ends the reading, so that a walk stops even while it passes
// over a long member nobody asked for.
ArchiveInput archiveInputOf(int fd, uint64_t size);

// Writes a member's data into a new file name of the folder dirFd
// (AT_FDCWD: name is a path), never through a link nor over an existing
// file, with mode and the member's time. False, reported under the name
// shown gives (asked only then), when it did not come out whole (nothing is
// reported after a stop signal); a file made for it is then removed again,
// one that was there already left alone. diskFull tells a full disk, after
// which every other member would fail alike. written, when given, is
// called after each piece of data is written: a long member's progress.
bool writeMemberFile(int dirFd, const std::string& name, const ArchiveMember& member, const TarMemberData& data,
                     mode_t mode, const std::function<std::string()>& shown, bool& diskFull,
                     const std::function<void()>& written = {});
