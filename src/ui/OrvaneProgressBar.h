#pragma once
// The main window's progress bar: painted from eleven pictures of the skin, either as a determinate
// bar (the done part from the "filled" picture, the rest from the "empty" one) or as an open-ended
// animation cycling through eight frames, one about every 41 ms. Its state is mirrored on the
// taskbar button where the desktop shows such progress.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <cstdint>
#include <vector>

#include "Win7TaskbarProgress.h"

class COrvaneProgressBar : public wxControl {
 public:
  // Picture ids: the eight frames are 239 to 246 in order.
  enum : int { kEmptyPicture = 238, kFirstFramePicture = 239, kFilledPicture = 248, kOcrFilledPicture = 77 };
  static constexpr int kFrameCount = 8;
  static constexpr unsigned kFrameMillis = 41;

  COrvaneProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxSize(301, 16));
  ~COrvaneProgressBar() override;

  void StartIndeterminate();
  void Reset();
  void SetProgress(int done, int total, bool ocr);

  bool IsAnimating() const { return m_animating; }
  int GetSplit() const { return m_split; }
  // Draws the bar as it looks now; painting goes through here.
  void Draw(wxDC& dc);
  // Advances the animation to the frame the clock is at (the timer calls it).
  void OnAnimationTick();

 protected:
  // Milliseconds of a steady clock; a test stands in its own.
  virtual uint32_t TickCount() const;

 private:
  void StopAnimation();
  void DrawPart(wxDC& dc, const wxBitmap& bitmap, int start, int end);
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);
  bool AcceptsFocus() const override { return false; }

  uint32_t m_animationStart = 0;
  std::vector<wxBitmap> m_frames;
  wxBitmap m_empty;
  wxBitmap m_filled;
  wxBitmap m_ocrFilled;
  const wxBitmap* m_left;
  const wxBitmap* m_right;
  int m_split = 0;
  bool m_animating = false;
  wxTimer m_timer;
  Win7TaskbarProgress m_taskbar;

  wxDECLARE_EVENT_TABLE();
};
