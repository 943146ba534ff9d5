// The command lines of the external archivers (the arcext type's packer and
// unpacker, PKZIP and PKUNZIP, LHARC) and the comment VELTRANO writes into
// the ZIP archives it creates. They stand here, below the program launching
// that runs them, because the file commands build archiver lines too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// archiveNone, archiveArc (the arcext type), archiveZip, archiveLzh,
// archiveTar.
#include "platform/archives.h"

// Tarballs and 7z archives (archiveTar) are listed and unpacked (UNTAR,
// with PKUNZIP's command line), but no archiver of this program changes
// them: the commands that would are refused with readOnlyArchiveMessage.
inline bool isReadOnlyArchive(int type) { return type == archiveTar; }
constexpr const char* readOnlyArchiveMessage = "TAR and 7Z archives are read-only.  Press any key to continue.";
// The same as the reason of a refused put-back ("Kept ...: reason").
constexpr const char* readOnlyArchiveReason = "TAR and 7Z archives are read-only.";

// The buffer in which command lines for other programs are built: 140
// bytes with the closing NUL, so at most 139 characters.
constexpr size_t commandBufferSize = 140;
extern std::string commandBuffer;

// A command line built for an archiver program, twice: line is the text as
// the command buffer holds it (the batching measures it, so the
// 123-character rule stays), words the same line as the program gets it,
// an argument list: the words of the command start, then every item
// appended as one word, whatever characters it holds. The program never
// sees a shell, so no name can become shell syntax.
struct ArchiverCommand {
  std::string line;
  std::vector<std::string> words;

  // word as one argument; in the line after a blank unless it ends in one.
  void append(const std::string& word);
  bool empty() const { return words.empty(); }
};

// How an archiver run ended. A failure carries the reason to show: the
// first line the program wrote on its standard error (the archivers
// VELTRANO ships put one short sentence there), or why it did not run.
struct ArchiverResult {
  bool ok = true;
  std::string reason;
};

// Runs an archiver's command as runCommand (launch/runcommand.h) hands the
// screen over for archivers: no return prompt, no repaint, no swapping,
// but as an argument list with its standard error read back; with
// changeDirectory the active window's directory is made current first.
// runCommand stands above the file commands: installArchiverRunner puts it
// here. Until then no archiver runs, and a run fails.
extern ArchiverResult (*runArchiverCommand)(const ArchiverCommand& command, bool changeDirectory);

// Whether program takes any number of names, so that consecutive lines of
// one batch reach it as one run: VELTRANO's own archivers do
// (execFindsAdapter, the default); programs a user puts in their place are
// given each line as a run of its own.
extern bool (*archiverTakesAnyLength)(const std::string& program);

// The first failure of the runs of one command, shown once at its end.
struct ArchiverOutcome {
  bool failed = false;
  std::string reason;

  void note(const ArchiverResult& result);
  void fail(const std::string& why);
  // The message line with the reason, waiting for a key; nothing when
  // every run went well.
  void show() const;
};

// The reason on the message line, cut to the line, then a key waited for.
void showArchiverMessage(const std::string& reason);

// The archive at that DOS path may be changed: false, with the reason,
// for a read-only archive (a tarball or 7z archive, the DOS read-only
// attribute, or a file the user may not write). An archive that does not
// exist yet may be made.
bool archiveWritable(const std::string& archive, std::string& reason);

// What a command line asks of the archiver.
enum ArchiverDirection : bool { archiverExtract = false, archiverAdd = true };

// Action letters: x extract, n extract only newer files, u add or update,
// m move into the archive, d delete members.
// Replaces buffer with the start of the command line for type (1 to 4),
// ending in a blank: "PKUNZIP -x ", "LHARC x -c ", "LHARC " (n), "PACK -u ",
// "UNTAR -x "; empty for adding to a read-only type. Configured program
// names keep their case.
void buildArchiverCommand(std::string& buffer, int type, ArchiverDirection direction, char letter);
// The same start as a command: its text, and its blank-separated words.
ArchiverCommand archiverCommand(int type, ArchiverDirection direction, char letter);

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
