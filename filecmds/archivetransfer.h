// The transfers that go through the archivers: out of an archive listing
// into a directory, from a directory into an archive, from one archive into
// another through the temporary directory, and converting archive files to
// another type. The names go to the archivers in batches, so that no
// command line passes the platform's limit.
#pragma once

#include <string>
#include <vector>

#include "filecmds/archivers.h"

// A command longer than this is run before the next name is appended;
// with names of at most 12 characters no line passes 123.
constexpr size_t batchLimit = 110;

// The names of one run of an archiver of VELTRANO's own at most, in bytes:
// far below the smallest room Linux gives a program's arguments (128 KB
// with its environment).
constexpr size_t joinedRunLimit = 64 * 1024;

// Collects names behind a command head, in lines that end once they have
// grown past batchLimit. Each line is a run of its own, except for
// VELTRANO's own archivers, which take any number of names: consecutive
// lines reach them as one run, the head and every line's names in order
// (up to joinedRunLimit), so that an archive is rewritten once, not once
// a line. Each run hands the screen over; changeDirectory makes the
// active window's directory current first. The first failure of its runs
// stays in outcome.
struct ArchiverBatch {
  ArchiverCommand head;
  bool changeDirectory = true;
  ArchiverCommand pending;  // the line being collected
  ArchiverOutcome outcome;

  void append(const std::string& name);
  // Runs what is left; nothing is pending afterwards.
  void finish();
  // After an abort: the line being collected is forgotten without
  // running; the lines complete before it run, as they would have by now.
  void drop();

 private:
  ArchiverCommand complete;  // complete lines joined, not yet run
  void endLine();
  void runComplete();
};

// Runs one archiver command, noting a failure in outcome; false when it
// failed.
bool runArchiverNoting(const ArchiverCommand& command, bool changeDirectory, ArchiverOutcome& outcome);

// The temporary directory as the archivers' command lines name it: in
// capitals, with its closing backslash.
std::string temporaryDirectory();
// A file or directory of that DOS path exists.
bool pathExists(const std::string& path);
// A directory of that DOS path (closing backslash or not) exists; a
// drive's root when the drive does.
bool directoryExists(const std::string& dir);
// The files of a directory (closing backslash included), by DOS name.
std::vector<std::string> filesIn(const std::string& dir);
// Extracts the member listed as name from the archive (type 1 to 3) into
// the directory dir (closing backslash included). The copy's host name is
// then the listed name in lower case, which any other process (an
// archiver putting it back) reads as dir + name; copy is its DOS path in
// this program, which may differ where the directory held other names
// before. A file of that host name is removed first, so that only the
// archiver can have put one there. False, with the reason in outcome, when
// no copy came out (a missing directory, a damaged or encrypted member, a
// left-over file that cannot be removed).
bool extractMemberTo(const std::string& archive, int type, const std::string& dir, const std::string& name,
                     ArchiverOutcome& outcome, std::string& copy);

// The active window lists the archive at archivePath. Current mode
// (tagged false): destination is the path typed, which may rename the
// member; tagged mode: destination is a directory. kind: TransferKind (a
// back up takes only newer members). A destination directory that does not
// exist takes nothing. Each member lands on its own host name; where a
// file of that name exists, the copy engine's question is asked first and
// Esc or No leaves that member out (a back up asks nothing). A member
// renamed on the way comes out in the temporary directory and is copied
// from there by the copy engine, which asks about the name typed.
void extractToDirectory(const std::string& archivePath, const std::string& destination, bool tagged,
                        int currentIndex, int kind);
// Adds the current or tagged files of the active window, a directory
// window, to the archive at archivePath, creating it (with the zipcoment
// comment for a new ZIP archive) when it does not exist. Every kind
// updates; a move leaves the files in place. A read-only archive is
// refused with a message before anything runs.
void addToArchive(const std::string& sourceDir, const std::string& archivePath, bool tagged, int currentIndex,
                  int kind);
// Extracts the current or tagged members into the temporary directory,
// which must be empty, adds them from there to the destination archive
// ("u": a member of the same path is replaced by a newer copy) and empties
// the directory again, whatever failed. Between ZIP and LZH (and out of a
// tarball) each member keeps its path, so folders, case twins and dot files
// all arrive; into or out of the arcext type the copies are flat and go in
// by their DOS names in the temporary directory. A read-only destination
// is refused first.
void archiveToArchive(const std::string& sourceArchive, const std::string& destinationArchive, bool tagged,
                      int currentIndex, int kind);
// Each current or tagged archive file is extracted into the empty temporary
// directory and moved from there into a new archive of newType in
// destination (a directory), with the source's date and time. The source
// archives stay; an existing file of the new archive's name is never
// written to.
void convertArchives(const std::string& sourceDir, const std::string& destination, bool tagged, int currentIndex,
                     int newType);
