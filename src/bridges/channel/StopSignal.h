#pragma once
// The named stop signal the printer side raises once a stop has taken effect: a POSIX named
// semaphore. One signal releases one wait. Unlike a kernel event it outlives a crashed process,
// so a job drains it before it starts.
#include <semaphore.h>

#include <string_view>

#include "VirtualPrinterName.h"

class StopSignal {
 public:
  explicit StopSignal(std::u16string_view name = PRINTER_STOP_SIGNAL_NAME);
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  bool IsOpen() const { return semaphore_ != SEM_FAILED; }
  void Drain();
  bool Signal();
  // True when the signal came within limitMs.
  bool Wait(int limitMs);
  // Removes the name; those who have the signal open keep it.
  static void Remove(std::u16string_view name);

 private:
  sem_t* semaphore_ = SEM_FAILED;
};
