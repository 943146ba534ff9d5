// The record store: each window's FileRecords in one of four places, chosen
// at start-up. Every access is one cheap call that copies one whole record.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "store/record.h"

// Makes room for maxfiles records per window, the parent or drive-list line
// included. Tries the preferred kind ("memory=" of the command list), then
// the untried kinds in order EXTENDED, EXPANDED, DOS, DISK, printing one
// start-up line per attempt. When every kind fails the program ends with
// exitNoStore.
void allocateStore(StoreKind preferred, int16_t maxfiles);
void releaseStore();

// The store's records per window and the kind in use, as allocateStore set
// them (mainDefaultMaxfiles and EXTENDED while no store is allocated).
// Reading stops at storeMaxfiles() - 1, so a listing never outgrows its
// store.
int16_t storeMaxfiles();
StoreKind storeKindInUse();

void getRecord(int window, int index, FileRecord& record);
void putRecord(int window, int index, const FileRecord& record);

// Where the store's start-up lines and fatal messages go and how it ends
// the program. By default lines go to standard output and a fatal end
// restores the terminal first, so its message stays readable; tests put
// their own functions here.
struct StoreHooks {
  void (*print)(const char* text);
  // Clears the current text window after a failed disk reservation.
  void (*clear)();
  // Ends the program after the message was printed; must not return in
  // the program, may return in tests (the store then stays consistent).
  void (*exit)(int code);
};
extern StoreHooks storeHooks;
// Puts the default hooks back and forgets any store without releasing it
// (tests).
void resetStoreState();

// Exit codes of the store.
constexpr int exitEmsReleaseFailed = 10;
constexpr int exitEmsReadFailed = 18;
constexpr int exitEmsWriteFailed = 19;
constexpr int exitNoStore = 21;
