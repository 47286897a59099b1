/*
 * Makes a chosen allocation throw std::bad_alloc: FailAfter arms a countdown that
 * BeforeEachAllocation lowers, and a negative countdown means disarmed.
 */
#include "AllocationFailures.h"

#include <atomic>
#include <new>

namespace {

std::atomic<long> countdown{-1};
std::atomic<long> counted{0};
std::atomic<bool> persistent{false};
std::atomic<bool> failed{false};

}  // namespace

namespace allocation {

void FailAfter(long after, bool keepFailing) {
  persistent = keepFailing;
  failed = false;
  counted = 0;
  // With after = 2, two allocations pass and the third throws.
  countdown = after;
}

void Stop() {
  // The failed flag is kept, so Failed() still answers after Stop.
  countdown = -1;
  counted = 0;
}

long Counted() { return counted; }
bool Failed() { return failed; }

}  // namespace allocation

// Throws when the armed allocation comes up.
void BeforeEachAllocation() {
  counted.fetch_add(1, std::memory_order_relaxed);
  long left = countdown.load(std::memory_order_relaxed);
  if (left < 0) return;
  if (left == 0) {
    failed = true;
    // When persistent, the countdown stays at 0 and later allocations throw too.
    if (!persistent) countdown = -1;
    throw std::bad_alloc();
  }
  countdown = left - 1;
}

#include "ReplacedOperatorNew.h"
