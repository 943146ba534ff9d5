#include "filecmds/copyengine.h"

#include <algorithm>

#include "platform/arena.h"
#include "platform/dos.h"
#include "platform/doscopy.h"
#include "platform/dossame.h"
#include "platform/termination.h"
#include "screen/screen.h"
#include "ui/dialogs.h"

uint8_t copyBuffer[copyBufferSize];

namespace {

constexpr uint8_t sourceMask = attrReadOnly | attrHidden | attrSystem | attrArchive;  // 0x27
constexpr uint32_t allocationStep = 1000;
// The most one pass hands the kernel: a file of several gigabytes goes in
// passes of this size, whose count a 32-bit result still holds.
constexpr uint32_t largestPass = 1u << 30;

struct Buffer {
  uint8_t* data = copyBuffer;
  uint32_t size = copyBufferSize;
  void* block = nullptr;  // an arena block to release, else the fixed buffer
};

// As large as the file when memory allows, else the largest size that
// steps of 1,000 bytes below the file's size reach; the fixed buffer once
// that falls to 8,192 bytes. The arena tells the largest free block, so the
// steps are taken in one go.
Buffer chooseBuffer(int64_t fileSize) {
  uint32_t n = static_cast<uint32_t>(std::clamp<int64_t>(fileSize, 0, UINT32_MAX));
  while (n > copyBufferSize) {
    void* block = nullptr;
    uint32_t largest = 0;
    if (arenaAllocate(n, block, largest) == dosOk) return {static_cast<uint8_t*>(block), n, block};
    uint32_t steps = largest < n ? (n - largest + allocationStep - 1) / allocationStep : 1;
    if (steps > n / allocationStep) break;
    n -= steps * allocationStep;
  }
  return {};
}

void release(Buffer& buffer) {
  if (buffer.block) arenaFree(buffer.block);
  buffer = {};
}

// The message line after a question has closed over it.
void rewriteCopyingLine(const std::string& source) {
  fullScreenWindow();
  gotoXY(0, messageRow);
  for (int i = 0; i < 80; ++i) putChar(0x07, ' ');
  gotoXY(1, messageRow);
  putString(0x07, "Copying file ");
  // Kept to the line: more would run on into the window frames.
  constexpr int pathColumn = 14;
  const std::string shown = source.substr(0, 80 - pathColumn);
  putString(0x0E, shown.c_str());
  const int end = pathColumn + static_cast<int>(shown.size());
  for (int c = end; c < 80 && c < end + 12; ++c) putChar(0x07, ' ');
}

bool askYes(const char* firstLine, const char* secondLine) {
  const char* const labels[] = {"Yes"};
  return choiceBox(firstLine, secondLine, 1, 1, labels) == 1;
}

// Opens the destination, asking before an existing file is replaced. A
// destination that is the source itself is never opened: truncating it
// would destroy the source. An existing file is replaced only when the
// whole copy is done (dosCreateReplacing): a failed copy keeps it.
uint16_t openDestination(const std::string& source, const std::string& destination, bool& overwrite,
                         uint16_t& handle, bool& replacing) {
  replacing = false;
  uint16_t err = dosCreateNewLike(destination, source, 0, handle);
  if (err != errFileExists) return err;
  bool same = true;
  if (uint16_t sameErr = dosSameFile(source, destination, same)) return sameErr;
  if (same) return copyOntoItself;
  if (!overwrite) {
    const bool yes = askOverwrite(destination);
    rewriteCopyingLine(source);
    if (!yes) return copyDeclined;
    overwrite = true;
  }
  err = dosCreateReplacing(destination, source, 0, handle);
  replacing = err == dosOk;
  return err;
}

// One pass of the copy loop, of passSize bytes: r, the bytes read (-1
// after a failed read), and the pass's result: the bytes written, -1 after
// a failed write, r when nothing was read. An allocated block leaves the
// data to the kernel, the block carrying it only where the host cannot copy
// inside the kernel.
void copyPass(uint16_t in, uint16_t out, const Buffer& buffer, uint32_t passSize, int32_t& r,
              int64_t& result) {
  if (!buffer.block) {
    r = readBlock(in, buffer.data, buffer.size);
    result = r > 0 ? writeBlock(out, buffer.data, static_cast<uint32_t>(r)) : r;
    return;
  }
  uint32_t done = 0;
  const uint16_t err = dosCopyData(in, out, passSize, buffer.data, buffer.size, done);
  r = err == dosOk || dosCopyWriteFailed(err) ? static_cast<int32_t>(done) : -1;
  result = err == dosOk ? static_cast<int64_t>(done) : -1;
}

enum class Attempt { copied, failed, diskFull };

Attempt copyOnce(const std::string& source, const std::string& destination, uint16_t date,
                 uint16_t time, bool& overwrite, uint8_t& attrib, uint16_t& failure) {
  // The source's status is read once, from the open file.
  uint16_t in = 0, out = 0;
  failure = dosOpen(source, openRead, in);
  if (failure != dosOk) return Attempt::failed;
  DosFileInfo found;
  failure = dosGetFileInfo(in, found);
  if (failure != dosOk) {
    dosClose(in);
    return Attempt::failed;
  }
  attrib = found.attrib & sourceMask;
  Buffer buffer = chooseBuffer(found.size);
  bool replacing = false;
  failure = openDestination(source, destination, overwrite, out, replacing);
  if (failure != dosOk) {
    dosClose(in);
    release(buffer);
    return Attempt::failed;
  }
  // The kernel takes the whole file at once (up to a pass's limit): passes
  // of the block's size would only cost it time.
  const uint32_t passSize = buffer.block && found.size > buffer.size
                                ? static_cast<uint32_t>(std::min<int64_t>(found.size, largestPass))
                                : buffer.size;
  int64_t result = 0;
  int32_t r = 0;
  // A termination signal ends the copy between passes (and the kernel's
  // copy within one): the program is about to end.
  bool terminated = false;
  do {
    copyPass(in, out, buffer, passSize, r, result);
    terminated = terminationPending() != 0;
  } while (result == passSize && !terminated);
  // A read error ends the copy as a failure, never as the end of the file.
  // Short reads come only at the end or before an error, so a short last
  // pass is confirmed by one more read: anything but the end of the file
  // there (an error, or data after all) fails the copy rather than leave a
  // shortened one. A pass whose own last read found the end has that
  // confirmation already.
  bool readFailed = r < 0 || terminated;
  if (!readFailed && r > 0 && result == r && !dosReadReachedEnd(in) && readBlock(in, buffer.data, 1) != 0)
    readFailed = true;
  // The source's own date keeps its exact time; another is the DOS time.
  const bool ownDate = date == found.date && time == found.time;
  if (!readFailed && result >= 0 && ownDate) dosCopyFileTime(in, out);
  dosClose(in);
  release(buffer);
  if (readFailed || result < 0) {
    // No partial copy may stay behind to pass for the file, and an old
    // file being replaced stays as it was.
    dosDiscard(out);
    failure = terminated ? uint16_t{errTerminating} : readFailed ? uint16_t{errReadFault} : uint16_t{errDiskFull};
    return readFailed ? Attempt::failed : Attempt::diskFull;
  }
  if ((date != 0 || time != 0) && !ownDate) dosSetFileTime(out, time, date);
  // A close that cannot store the last data is a short write too; a
  // replacement that fails there has left the old file as it was.
  if (dosClose(out) != dosOk) {
    if (!replacing) dosDelete(destination);
    failure = errDiskFull;
    return Attempt::diskFull;
  }
  return Attempt::copied;
}

}  // namespace

bool askOverwrite(const std::string& existing) { return askYes(existing.c_str(), "already exists. Overwrite file?"); }

bool copyFile(const std::string& source, const std::string& destination, uint16_t date,
              uint16_t time, bool overwrite, uint16_t* failure) {
  uint16_t why = dosOk;
  for (;;) {
    uint8_t attrib = 0;
    switch (copyOnce(source, destination, date, time, overwrite, attrib, why)) {
      case Attempt::copied:
        // A file just made shows the archive bit alone: the stored
        // attribute is written only when the source's differs.
        if (attrib != attrArchive) dosSetAttr(destination, attrib);
        return true;
      case Attempt::failed:
        if (failure) *failure = why;
        return false;
      case Attempt::diskFull:
        if (!askYes("Insufficient disk space.", "Insert new disk and continue?")) {
          if (failure) *failure = why;
          return false;
        }
        break;
    }
  }
}

int32_t readBlock(uint16_t handle, uint8_t* buffer, uint32_t count) {
  int32_t total = 0;
  while (count != 0) {
    const uint32_t piece = count < maxPiece ? count : maxPiece;
    uint16_t done = 0;
    if (dosRead(handle, buffer, static_cast<uint16_t>(piece), done) != dosOk) return -1;
    if (done == 0) break;
    total += done;
    buffer += done;
    // The piece, not the bytes read: a short read at the end of the file
    // is followed by one more read, which gives 0.
    count -= piece;
  }
  return total;
}

int32_t writeBlock(uint16_t handle, const uint8_t* buffer, uint32_t count) {
  int32_t total = 0;
  while (count != 0) {
    const uint32_t piece = count < maxPiece ? count : maxPiece;
    uint16_t done = 0;
    if (dosWrite(handle, buffer, static_cast<uint16_t>(piece), done) != dosOk || done != piece) return -1;
    total += static_cast<int32_t>(piece);
    buffer += piece;
    count -= piece;
  }
  return total;
}
