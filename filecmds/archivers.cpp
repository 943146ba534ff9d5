#include "filecmds/archivers.h"

#include <algorithm>
#include <cstring>

#include "windows/context.h"
#include "windows/directory.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "ui/dialogs.h"

std::string commandBuffer;
ArchiverResult (*runArchiverCommand)(const ArchiverCommand& command, bool changeDirectory) = nullptr;
bool (*archiverTakesAnyLength)(const std::string& program) = execFindsAdapter;

void ArchiverCommand::append(const std::string& word) {
  if (!line.empty() && line.back() != ' ') line += ' ';
  line += word;
  words.push_back(word);
}

void ArchiverOutcome::note(const ArchiverResult& result) {
  if (!result.ok) fail(result.reason);
}

void ArchiverOutcome::fail(const std::string& why) {
  if (failed) return;
  failed = true;
  reason = why;
}

void ArchiverOutcome::show() const {
  if (failed) showArchiverMessage(reason);
}

void showArchiverMessage(const std::string& reason) {
  constexpr const char* pressKey = "  Press any key.";
  const size_t room = 80 - std::strlen(pressKey);
  std::string text = reason.substr(0, std::min(reason.size(), reason.find('\n')));
  if (text.size() > room) text = text.substr(0, room - 3) + "...";
  text += pressKey;
  messageLine(text.c_str(), true);
}

bool archiveWritable(const std::string& archive, std::string& reason) {
  if (isReadOnlyArchive(archiveKindOf(archive.c_str()))) {
    reason = readOnlyArchiveReason;
    return false;
  }
  uint8_t attrib = 0;
  if (dosGetAttr(archive, attrib) != dosOk) return true;
  uint16_t handle = 0;
  // Opening for writing also meets a file the user may not write.
  if (!(attrib & attrReadOnly) && dosOpen(archive, openReadWrite, handle) == dosOk) {
    dosClose(handle);
    return true;
  }
  reason = archive + " is read-only: not changed.";
  return false;
}

ArchiverCommand archiverCommand(int type, ArchiverDirection direction, char letter) {
  ArchiverCommand command;
  buildArchiverCommand(command.line, type, direction, letter);
  size_t from = 0;
  while (from < command.line.size()) {
    const size_t blank = command.line.find(' ', from);
    const size_t end = blank == std::string::npos ? command.line.size() : blank;
    if (end > from) command.words.push_back(command.line.substr(from, end - from));
    from = end + 1;
  }
  return command;
}

void buildArchiverCommand(std::string& buffer, int type, ArchiverDirection direction, char letter) {
  const bool add = direction == archiverAdd;
  switch (type) {
    case archiveArc:
      buffer = (add ? settings.packcmd : settings.unpackcmd) + " -" + letter + " ";
      return;
    case archiveZip:
      buffer = std::string(add ? "PKZIP" : "PKUNZIP") + " -" + letter + " ";
      return;
    case archiveLzh:
      // LHARC takes a bare command letter; with none it extracts newer
      // files only.
      buffer = "LHARC";
      if (letter == 'x') buffer += " x -c ";
      else if (letter == 'n') buffer += " ";
      else buffer += std::string(" ") + letter + " ";
      return;
    case archiveTar:
      // Members come out as from a ZIP archive; nothing goes in.
      if (add) buffer.clear();
      else buffer = std::string("UNTAR -") + letter + " ";
      return;
    default:
      buffer.clear();
  }
}

const char* archiveExtension(int type) {
  switch (type) {
    case archiveArc:
      return settings.arcext.c_str();
    case archiveZip:
      return "ZIP";
    default:
      return "LZH";
  }
}

namespace {

constexpr uint32_t localHeaderSignature = 0x04034B50;
constexpr uint32_t centralHeaderSignature = 0x02014B50;
constexpr uint32_t endRecordSignature = 0x06054B50;

uint16_t word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t word32(const uint8_t* p) { return word16(p) | static_cast<uint32_t>(word16(p + 2)) << 16; }

// One ZIP file open through the DOS services, read by absolute position so
// that a size field past the end of the file only ends the walk.
struct ZipReader {
  uint16_t handle = 0;
  uint32_t position = 0;

  bool read(uint8_t* into, uint16_t count) {
    uint32_t at = 0;
    uint16_t done = 0;
    if (dosSeek(handle, static_cast<int32_t>(position), seekSet, at) != dosOk ||
        dosRead(handle, into, count, done) != dosOk || done != count)
      return false;
    position += count;
    return true;
  }
  bool signature(uint32_t& value) {
    uint8_t bytes[4];
    if (!read(bytes, 4)) return false;
    value = word32(bytes);
    return true;
  }
  // Skips a field; false when that leaves the 32-bit positions DOS has.
  bool skip(uint64_t count) {
    if (position + count > INT32_MAX) return false;
    position += static_cast<uint32_t>(count);
    return true;
  }
};

// The position of the end record's comment length, or false when the
// records are not in the order local headers, central directory, end.
bool findCommentLength(ZipReader& zip, uint32_t& at) {
  uint32_t sig = 0;
  if (!zip.signature(sig) || sig != localHeaderSignature) return false;
  uint8_t header[42];
  while (sig == localHeaderSignature) {
    if (!zip.read(header, 26) ||
        !zip.skip(uint64_t{word32(header + 14)} + word16(header + 22) + word16(header + 24)) ||
        !zip.signature(sig))
      return false;
  }
  if (sig != centralHeaderSignature) return false;
  while (sig == centralHeaderSignature) {
    if (!zip.read(header, 42) ||
        !zip.skip(uint64_t{word16(header + 24)} + word16(header + 26) + word16(header + 28)) ||
        !zip.signature(sig))
      return false;
  }
  // The end record must be whole, its comment length included.
  if (sig != endRecordSignature || !zip.read(header, 16)) return false;
  at = zip.position;
  return zip.read(header, 2);
}

// The size of an open file, its position left at the start.
bool sizeOf(uint16_t handle, uint32_t& size) {
  uint32_t start = 0;
  return dosSeek(handle, 0, seekEnd, size) == dosOk && dosSeek(handle, 0, seekSet, start) == dosOk;
}

bool writeAll(uint16_t handle, const uint8_t* data, uint16_t count) {
  uint16_t done = 0;
  return dosWrite(handle, data, count, done) == dosOk && done == count;
}

}  // namespace

void addZipComment(const std::string& archive, const std::string& commentFile) {
  ZipReader zip;
  if (dosOpen(archive, openReadWrite, zip.handle) != dosOk) return;
  uint16_t comment = 0;
  if (dosOpen(commentFile, openRead, comment) != dosOk) {
    dosClose(zip.handle);
    return;
  }
  // The comment is read whole before the archive is touched, so that a
  // comment that does not fit, or a read that fails, changes nothing.
  uint32_t size = 0;
  std::string text;
  bool fits = sizeOf(comment, size) && size <= maxZipComment;
  if (fits) {
    text.resize(size);
    uint16_t done = 0;
    fits = size == 0 || (dosRead(comment, text.data(), static_cast<uint16_t>(size), done) == dosOk && done == size);
  }
  uint32_t lengthAt = 0;
  if (fits && findCommentLength(zip, lengthAt)) {
    const uint8_t length[2] = {static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
    const uint8_t none[2] = {0, 0};
    uint32_t at = 0;
    // The length is written after the comment; a comment cut short (a full
    // disk) is cut off again, leaving a valid archive without a comment.
    const bool written =
        dosSeek(zip.handle, static_cast<int32_t>(lengthAt + 2), seekSet, at) == dosOk &&
        (size == 0 || writeAll(zip.handle, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(size)));
    if (!written) dosSeek(zip.handle, static_cast<int32_t>(lengthAt + 2), seekSet, at);
    writeAll(zip.handle, nullptr, 0);
    if (dosSeek(zip.handle, static_cast<int32_t>(lengthAt), seekSet, at) == dosOk)
      writeAll(zip.handle, written ? length : none, 2);
  }
  dosClose(comment);
  dosClose(zip.handle);
}
