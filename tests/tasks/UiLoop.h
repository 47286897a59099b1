#pragma once
// Runs work on a worker thread while this (the user-interface) thread runs the toolkit's event
// loop; the loop ends when the work has returned.
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <functional>
#include <thread>

inline void RunOnWorkerWithUiLoop(const std::function<void()>& work) {
  wxGUIEventLoop loop;
  std::thread worker([&] {
    work();
    wxTheApp->CallAfter([&loop] { loop.Exit(); });
  });
  loop.Run();
  worker.join();
}

// Lets the event loop handle what is queued until done() holds.
inline void PumpUntil(const std::function<bool()>& done) {
  while (!done()) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    std::this_thread::yield();
  }
}
