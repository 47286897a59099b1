/*
 * Carries signals between processes as the count of a named semaphore: Signal adds one, Wait takes
 * one, and Drain takes all that are there. If the semaphore could not be opened, Signal and Wait
 * answer false and Drain does nothing.
 */
#include "StopSignal.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>

#include <string>

#include "TextEncoding.h"

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;

namespace {

std::string SemaphoreName(std::u16string_view name) { return "/" + Utf16ToUtf8(name); }

}  // namespace

StopSignal::StopSignal(std::u16string_view name) {
  // The starting count of 0 applies only to a new semaphore; an existing one keeps its count.
  semaphore_ = sem_open(SemaphoreName(name).c_str(), O_CREAT, 0600, 0);
}

void StopSignal::Remove(std::u16string_view name) { sem_unlink(SemaphoreName(name).c_str()); }

StopSignal::~StopSignal() {
  if (IsOpen()) sem_close(semaphore_);
}

void StopSignal::Drain() {
  if (!IsOpen()) return;
  while (sem_trywait(semaphore_) == 0) {
  }
}

bool StopSignal::Signal() { return IsOpen() && sem_post(semaphore_) == 0; }

bool StopSignal::Wait(int limitMs) {
  if (!IsOpen()) return false;
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += limitMs / 1000;
  until.tv_nsec += long(limitMs % 1000) * 1000000L;
  // The nanoseconds must stay below one second: 1500 ms from 10.7 s gives 11 s and 1200000000 ns,
  // carried to 12.2 s.
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  int result;
  // The deadline is absolute, so retrying after an interrupting signal does not lengthen the wait.
  do result = sem_timedwait(semaphore_, &until);
  while (result != 0 && errno == EINTR);
  return result == 0;
}
