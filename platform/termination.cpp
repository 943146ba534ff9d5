/*
 * Holds the pending termination signal in one sig_atomic_t that handlers write and loops poll.
 */
#include "platform/termination.h"

#include <csignal>

namespace {
volatile sig_atomic_t pendingSignal = 0;
}

int terminationPending() { return pendingSignal; }

void noteTermination(int sig) { pendingSignal = sig; }

void clearTermination() { pendingSignal = 0; }
