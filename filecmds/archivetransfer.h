// The transfers that go through the archivers: out of an archive listing
// into a directory, from a directory into an archive, from one archive into
// another through the temporary directory, and converting archive files to
// another type. The names go to the archivers in batches, so that no
// command line passes the platform's limit.
#pragma once

#include <string>
#include <vector>

// A command longer than this is run before the next name is appended;
// with names of at most 12 characters no line passes 123.
constexpr size_t batchLimit = 110;

// Collects names behind a command head in the command buffer and runs the
// command each time it has grown past batchLimit. Each run hands the screen
// over; changeDirectory makes the active window's directory current first.
struct ArchiverBatch {
  std::string head;
  bool changeDirectory = true;

  void append(const std::string& name);
  // Runs what is left; the buffer is empty afterwards.
  void finish();
};

// The temporary directory as the archivers' command lines name it: in
// capitals, with its closing backslash.
std::string temporaryDirectory();
// A file or directory of that DOS path exists.
bool pathExists(const std::string& path);
// The files of a directory (closing backslash included), by DOS name.
std::vector<std::string> filesIn(const std::string& dir);
// A member comes out under its real name, which in dir may show under
// another alias than the listing's (a directory keeps the aliases of every
// name it has held): the one file that is new in dir since before is the
// extracted member, renamed to target (a path). Without exactly one new
// file, dir + listedName is taken to be the member. False when the rename
// failed.
bool renameExtracted(const std::string& dir, const std::vector<std::string>& before, const std::string& listedName,
                     const std::string& target);

// The active window lists the archive at archivePath. Current mode
// (tagged false): destination is the path typed, which may rename the
// member; tagged mode: destination is a directory. kind: TransferKind (a
// back up takes only newer members).
void extractToDirectory(const std::string& archivePath, const std::string& destination, bool tagged,
                        int currentIndex, int kind);
// Adds the current or tagged files of the active window, a directory
// window, to the archive at archivePath, creating it (with the zipcoment
// comment for a new ZIP archive) when it does not exist. Every kind
// updates; a move leaves the files in place.
void addToArchive(const std::string& sourceDir, const std::string& archivePath, bool tagged, int currentIndex,
                  int kind);
// Extracts the current or tagged members into the temporary directory,
// adds them from there to the destination archive and deletes the copies.
void archiveToArchive(const std::string& sourceArchive, const std::string& destinationArchive, bool tagged,
                      int currentIndex, int kind);
// Each current or tagged archive file is extracted into the empty temporary
// directory and moved from there into a new archive of newType in
// destination (a directory), with the source's date and time. The source
// archives stay.
void convertArchives(const std::string& sourceDir, const std::string& destination, bool tagged, int currentIndex,
                     int newType);
