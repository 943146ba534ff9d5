// The standard printer device (PRN). VELTRANO_PRINTER names what stands for
// the printer: a command that reads the printed text on its standard input
// (default "lpr"), or a file to append to when the value starts with ">"
// (">/tmp/prn.txt").
//
// Like DOS's printer handle the stream needs no opening: the first write
// starts the printer and printerClose ends one print job. A printer that
// cannot be started or stops taking text raises the critical error (drive
// -1, errNotReady) once for the failed call, which then fails.
#pragma once

#include <cstdint>

// Writes count bytes; returns 0 or a DOS error code.
uint16_t printerWrite(const void* data, uint32_t count);
// Ends the job: closes the file, or closes the command's input and waits
// for it. Returns 0, or errNotReady when the command failed (after raising
// the critical error).
uint16_t printerClose();
