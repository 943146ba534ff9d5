/*
 * Parsed with strtol, so trailing text or a value beyond long gives the fallback, not a clamp.
 */
#include "platform/envknob.h"

#include <cerrno>
#include <cstdlib>

long envKnob(const char* name, long fallback, long low, long high) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  // Cleared so ERANGE can only come from this strtol call.
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || errno == ERANGE) return fallback;
  if (value < low) return low;
  if (value > high) return high;
  return value;
}
