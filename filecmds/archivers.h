// The command lines of the external archivers (the arcext type's packer and
// unpacker, PKZIP and PKUNZIP, LHARC) and the comment VELTRANO writes into
// the ZIP archives it creates. They stand here, below the program launching
// that runs them, because the file commands build archiver lines too.
#pragma once

#include <cstddef>
#include <string>

// archiveNone, archiveArc (the arcext type), archiveZip, archiveLzh,
// archiveTar.
#include "platform/archives.h"

// Tarballs and 7z archives (archiveTar) are listed, but no archiver of
// this program changes them: the commands that would are refused with
// readOnlyArchiveMessage. Nor does one unpack them: the commands that
// would take members out are refused with listedOnlyArchiveMessage.
inline bool isReadOnlyArchive(int type) { return type == archiveTar; }
constexpr const char* readOnlyArchiveMessage = "TAR and 7Z archives are read-only.  Press any key to continue.";
constexpr const char* listedOnlyArchiveMessage =
    "TAR and 7Z archives can only be listed.  Press any key to continue.";

// The buffer in which command lines for other programs are built: 140
// bytes with the closing NUL, so at most 139 characters.
constexpr size_t commandBufferSize = 140;
extern std::string commandBuffer;

// Runs an archiver's command line as runCommand (launch/runcommand.h) does
// for archivers: no return prompt, no repaint, no swapping; with
// changeDirectory the active window's directory is made current first.
// runCommand stands above the file commands: installArchiverRunner puts it
// here. Until then no archiver runs.
extern void (*runArchiverLine)(const std::string& line, bool changeDirectory);

// What a command line asks of the archiver.
enum ArchiverDirection : bool { archiverExtract = false, archiverAdd = true };

// Action letters: x extract, n extract only newer files, u add or update,
// m move into the archive, d delete members.
// Replaces buffer with the start of the command line for type (1 to 3),
// ending in a blank: "PKUNZIP -x ", "LHARC x -c ", "LHARC " (n), "PACK -u ".
// Configured program names keep their case.
void buildArchiverCommand(std::string& buffer, int type, ArchiverDirection direction, char letter);

// The extension of an archive type's files, without its dot: the arcext
// value as configured, "ZIP", or "LZH" for any other type.
const char* archiveExtension(int type);

// A ZIP comment is at most this long: its length is a 16-bit field.
constexpr long maxZipComment = 65535;

// Writes the contents of commentFile as the comment of the ZIP archive.
// Leaves the archive as it was when either file cannot be opened, the
// comment file is longer than maxZipComment, or the archive's records are
// not local headers, then the central directory, then the end record.
void addZipComment(const std::string& archive, const std::string& commentFile);
