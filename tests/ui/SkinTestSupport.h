#pragma once
// Helpers for tests of skinned windows: the skin pictures come from the source tree, and a window is
// given time to appear.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>

#include "SkinImages.h"

// The committed pictures in the source tree. Found from the test-data folder, whose path is
// absolute: this file's own name may be relative to the build folder (compiler caches rewrite
// it), and tests run in folders of their own.
inline void UseSourceSkins() {
  SetSkinFolder(wxString(VOZIVO_TEST_DATA) + "/../../resources/skins");
}

// Lets the toolkit handle pending events (showing, painting) for a short while.
inline void PumpEvents(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    while (wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive()->Pending())
      wxEventLoopBase::GetActive()->Dispatch();
    wxYield();
    wxMilliSleep(5);
  }
}

// Handles events until `done` holds, for a minute at most (a loaded machine may be slow to run a
// timer); returns whether it held.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < deadline) PumpEvents(1);
  return done();
}
