// UNTAR: members out of tarballs and 7z archives, with PKUNZIP's command
// line ("UNTAR -x ARC [DIR] [NAMES]", "-n" for only newer files), so that
// every route that takes members out of an archive takes them out of
// these too. The members are read in-process with libarchive, through the
// walk the listing uses, so a name selects exactly the member the window
// shows under it. Each comes out under the last part of its name into a
// private stage inside the destination, then is renamed into place:
// nothing lands outside the destination, whatever the stored path, and
// links, devices and encrypted members are skipped with a message. An
// existing file is replaced as PKUNZIP's replaces it (VELTRANO asked
// first), with -n only by a newer member; folders and read-only files
// never. The archive itself is never written.
#pragma once

#include "adapters/archivers.h"

// The name the adapter answers to for this, in lower case.
constexpr const char* tarExtractorName = "untar";

// Whether program (any case, with or without its directory) is that name.
bool isTarExtractor(const char* program);

// Carries out an extraction parsed as PKUNZIP's: 0 when every member asked
// for came out, else 1 with the reason first on standard error.
int extractTarball(const ArchiverCall& call);
