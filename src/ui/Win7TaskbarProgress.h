#pragma once
// Mirrors a progress on the program's taskbar button where the desktop offers that (wx's application
// progress indicator). Where it does not — GTK desktops among them — the first call finds no
// indicator, remembers it, and every call does nothing.
#include <cstdint>
#include <memory>

class wxAppProgressIndicator;
class wxWindow;

// Taskbar progress states, with the values of the taskbar interface they come from.
enum TaskbarProgressState : int {
  TBPF_NOPROGRESS = 0,
  TBPF_INDETERMINATE = 1,
  TBPF_NORMAL = 2,
  TBPF_ERROR = 4,
  TBPF_PAUSED = 8,
};

class Win7TaskbarProgress {
 public:
  Win7TaskbarProgress();
  virtual ~Win7TaskbarProgress();

  void SetState(wxWindow* window, int flags);
  void SetValue(wxWindow* window, int64_t done, int64_t total);
  // Whether an indicator exists (false before the first call and where the desktop has none).
  bool IsAvailable() const { return m_indicator != nullptr; }

 private:
  wxAppProgressIndicator* Get(wxWindow* window);

  std::unique_ptr<wxAppProgressIndicator> m_indicator;
  bool m_creationFailed = false;
};
