/*
 * Paints measured progress and an open-ended animation from the same state: two picture pointers
 * and a split column. Draw shows the left picture up to the split and the right one after it.
 * SetProgress, Reset and the animation tick change that state and ask for a repaint. The first two
 * stop the animation first, so a later tick cannot replace their picture.
 */
#include "OrvaneProgressBar.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <chrono>

#include "SkinImages.h"

namespace {
constexpr int kTimerId = 1;

wxWindow* TaskbarWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }
}  // namespace

wxBEGIN_EVENT_TABLE(COrvaneProgressBar, wxControl)
  EVT_PAINT(COrvaneProgressBar::OnPaint)
  EVT_TIMER(kTimerId, COrvaneProgressBar::OnTimer)
wxEND_EVENT_TABLE()

COrvaneProgressBar::COrvaneProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_timer(this, kTimerId) {
  // wxAutoBufferedPaintDC needs this style; it also stops the background from being erased before
  // each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // m_right can point into this vector, so it must not grow after construction.
  for (int i = 0; i < kFrameCount; ++i) m_frames.push_back(LoadSkinBitmap(kFirstFramePicture + i));
  m_empty = LoadSkinBitmap(kEmptyPicture);
  m_filled = LoadSkinBitmap(kFilledPicture);
  m_ocrFilled = LoadSkinBitmap(kOcrFilledPicture);
  m_left = &m_empty;
  m_right = &m_empty;
}

COrvaneProgressBar::~COrvaneProgressBar() { m_timer.Stop(); }

uint32_t COrvaneProgressBar::TickCount() const {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void COrvaneProgressBar::StartIndeterminate() {
  if (m_animating) return;
  // Ticks come faster than frames change, so a new frame appears soon after it is due; ticks
  // within one frame change nothing.
  m_timer.Start(10);
  m_animationStart = TickCount();
  m_animating = true;
  m_taskbar.SetState(TaskbarWindow(), TBPF_INDETERMINATE);
}

void COrvaneProgressBar::StopAnimation() {
  if (!m_animating) return;
  m_timer.Stop();
  m_animating = false;
}

void COrvaneProgressBar::OnAnimationTick() {
  // Unsigned arithmetic keeps the frame right across the clock's wrap-around.
  const uint32_t elapsed = TickCount() - m_animationStart;
  // After 400 ms, 400 / 41 is 9 and 9 % 8 is 1, so the second frame shows.
  const wxBitmap* frame = &m_frames[(elapsed / kFrameMillis) % kFrameCount];
  if (frame == m_right) return;
  m_right = frame;
  // A split of 0 gives the whole width to the frame.
  m_split = 0;
  Refresh();
}

void COrvaneProgressBar::OnTimer(wxTimerEvent&) { OnAnimationTick(); }

void COrvaneProgressBar::Reset() {
  StopAnimation();
  m_taskbar.SetState(TaskbarWindow(), TBPF_NOPROGRESS);
  m_left = &m_empty;
  m_right = &m_empty;
  m_split = 0;
  Refresh();
}

void COrvaneProgressBar::SetProgress(int done, int total, bool ocr) {
  StopAnimation();
  m_taskbar.SetValue(TaskbarWindow(), done, total);
  m_left = ocr ? &m_ocrFilled : &m_filled;
  m_right = &m_empty;
  // A total of 0 or less shows an empty bar; done is kept within 0..total so the split stays inside.
  const int width = GetClientSize().x;
  // With done 3, total 4 and width 301, 0.75 * 301 is cut to 225.
  m_split = total > 0 ? static_cast<int>(static_cast<double>(std::clamp(done, 0, total)) / total * width) : 0;
  Refresh();
}

void COrvaneProgressBar::DrawPart(wxDC& dc, const wxBitmap& bitmap, int start, int end) {
  // A picture that failed to load counts as width 0, so nothing is drawn.
  end = std::min(end, bitmap.IsOk() ? bitmap.GetWidth() : 0);
  if (start >= end) return;
  wxMemoryDC source;
  source.SelectObjectAsSource(bitmap);
  const int height = GetClientSize().y;
  // Source and target columns are the same, so the picture does not shift as the split moves.
  dc.Blit(start, 0, end - start, height, &source, start, 0, wxCOPY);
}

void COrvaneProgressBar::Draw(wxDC& dc) {
  const int width = GetClientSize().x;
  DrawPart(dc, *m_left, 0, m_split);
  DrawPart(dc, *m_right, m_split, width);
}

void COrvaneProgressBar::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}
