/*
 * Forwards progress to wx's application indicator, which Get creates on first use and then keeps,
 * along with the window it was first given. An unavailable indicator is remembered too, so
 * creation is tried once.
 */
#include "Win7TaskbarProgress.h"

#include <wx/appprogress.h>

#include <algorithm>
#include <climits>

Win7TaskbarProgress::Win7TaskbarProgress() = default;
// Defined here, where wxAppProgressIndicator is a complete type, as the unique_ptr needs to delete
// it.
Win7TaskbarProgress::~Win7TaskbarProgress() = default;

wxAppProgressIndicator* Win7TaskbarProgress::Get(wxWindow* window) {
  if (m_indicator) return m_indicator.get();
  if (m_creationFailed) return nullptr;
  auto indicator = std::make_unique<wxAppProgressIndicator>(window);
  if (!indicator->IsAvailable()) {
    m_creationFailed = true;
    return nullptr;
  }
  m_indicator = std::move(indicator);
  return m_indicator.get();
}

void Win7TaskbarProgress::SetState(wxWindow* window, int flags) {
  wxAppProgressIndicator* indicator = Get(window);
  if (!indicator) return;
  // Zero has no bit to test, so it is compared whole; the normal, error and paused flags change
  // nothing here.
  if (flags == TBPF_NOPROGRESS) indicator->Reset();
  else if (flags & TBPF_INDETERMINATE) indicator->Pulse();
}

void Win7TaskbarProgress::SetValue(wxWindow* window, int64_t done, int64_t total) {
  wxAppProgressIndicator* indicator = Get(window);
  if (!indicator || total <= 0) return;
  // The indicator counts in int: large totals are scaled down to fit.
  const int64_t scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
  // A total of 3,000,000,000 gives scale 2 and range 1,500,000,000; done is divided alike, so the
  // proportion holds.
  indicator->SetRange(static_cast<int>(total / scale));
  indicator->SetValue(static_cast<int>(std::clamp<int64_t>(done, 0, total) / scale));
}
