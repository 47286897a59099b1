/*
 * Reads and raises the soft RLIMIT_NOFILE limit; both public functions return 0 when it cannot be
 * read, and an unlimited value as LONG_MAX.
 */
#include "OpenFileLimit.h"

#include <sys/resource.h>

#include <climits>

namespace win {

namespace {

long Clamped(rlim_t value) { return value == RLIM_INFINITY || value > LONG_MAX ? LONG_MAX : static_cast<long>(value); }

}  // namespace

long RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // On failure limit keeps the old values, so the result is still the limit in force.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return Clamped(limit.rlim_cur);
}

long OpenFileLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? Clamped(limit.rlim_cur) : 0;
}

}  // namespace win
