// The record store: each window's FileRecords in one of four places, chosen
// at start-up. Every access is one cheap call that copies one whole record.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "store/record.h"

// Records per window, the parent or drive-list line included; set from the
// settings before allocateStore.
extern int16_t maxfiles;
constexpr int16_t defaultMaxfiles = 2499;

// The preferred kind before allocateStore ("memory=" of the command list),
// the kind in use after it.
extern StoreKind storeKind;

// Tries storeKind, then the untried kinds in order EXTENDED, EXPANDED, DOS,
// DISK, printing one start-up line per attempt. When every kind fails the
// program ends with exitNoStore.
void allocateStore();
void releaseStore();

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
// Puts the default hooks back, storeKind to EXTENDED, and forgets any
// store without releasing it (tests).
void resetStoreState();

// Exit codes of the store.
constexpr int exitEmsReleaseFailed = 10;
constexpr int exitEmsReadFailed = 18;
constexpr int exitEmsWriteFailed = 19;
constexpr int exitNoStore = 21;
