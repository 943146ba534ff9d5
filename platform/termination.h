// A termination signal (SIGTERM, SIGHUP, SIGINT) noted for work that runs
// without waiting for input: a long copy asks between pieces and gives up,
// so the program ends at its next wait within about a second instead of
// when the file is done.
#pragma once

// The signal received, 0 while none. Reading it is all a loop needs.
int terminationPending();
// Called from the signal handler (async-signal-safe).
void noteTermination(int sig);
// Tests: no signal received.
void clearTermination();
