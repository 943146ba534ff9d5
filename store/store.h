// The record store: each window's FileRecords in one of four places, chosen
// at start-up. Every access is one cheap call that copies one whole record.
#pragma once

#include <cstdint>

#include "store/record.h"

enum class StoreKind : int16_t { EXTENDED = 0, EXPANDED = 1, DOS = 2, DISK = 3 };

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

// Exit codes of the store.
constexpr int exitEmsReleaseFailed = 10;
constexpr int exitEmsReadFailed = 18;
constexpr int exitEmsWriteFailed = 19;
constexpr int exitNoStore = 21;
