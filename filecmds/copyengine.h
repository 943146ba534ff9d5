// The copy engine: the one routine of the main program that copies file
// contents, one file from a full source path to a full destination path.
#pragma once

#include <cstdint>
#include <string>

// The main program's fixed buffer, also the file viewer's (the two never
// run at once): files this small are copied through it without allocating.
constexpr uint32_t copyBufferSize = 8192;
extern uint8_t copyBuffer[copyBufferSize];

// The most one system read or write moves.
constexpr uint32_t maxPiece = 65500;

// Why copyFile gave false, beside the DOS error codes of the failed call.
enum CopyFailure : uint16_t {
  copyDeclined = 0x200,    // the user kept the existing file
  copyOntoItself = 0x201,  // source and destination are one file
};

// Copies source to destination with the source's attributes. Date and time
// (DOS packed) stamp the copy unless both are 0; when they are the source's
// own, the copy keeps the source's exact host time instead, which the
// two-second DOS time would round off. An existing destination is
// asked about unless overwrite is true, and is replaced only by a complete
// copy: any failure leaves it byte for byte. A full disk deletes the partial
// copy and asks for a new disk, then copies again from the first byte. True
// only when the whole file was copied: a missing source, a destination that
// is the source itself or cannot be written, a refused overwrite, a read
// error, a termination signal and giving up after a full disk all give
// false; failure (when given) then says why: a DOS error code or a
// CopyFailure.
bool copyFile(const std::string& source, const std::string& destination, uint16_t date,
              uint16_t time, bool overwrite, uint16_t* failure = nullptr);

// The question before an existing file is replaced, with the file's full
// path on its first line: true for "Yes".
bool askOverwrite(const std::string& existing);

// Reads up to count bytes in pieces of at most maxPiece; the bytes read,
// or -1 when a read failed.
int32_t readBlock(uint16_t handle, uint8_t* buffer, uint32_t count);
// Writes count bytes in pieces; count, or -1 when any piece was short.
int32_t writeBlock(uint16_t handle, const uint8_t* buffer, uint32_t count);
