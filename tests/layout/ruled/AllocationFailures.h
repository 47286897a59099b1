#pragma once
// Makes allocations of this test program fail on purpose, to show that the code under test
// survives running out of memory. The replaced global allocation functions count every call.
namespace allocation {

// From now on, the allocation numbered `after` (0: the next one) fails, and when `persistent`
// is set every later one too, until Stop.
void FailAfter(long after, bool persistent);
void Stop();
// Allocations counted since the last FailAfter or Stop.
long Counted();
// Whether an allocation was made to fail since the last FailAfter.
bool Failed();

}  // namespace allocation
