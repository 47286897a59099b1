/*
 * Keeps a rectangle as four edges, finds which part of it a point hits and moves those edges with
 * the mouse. Track or TrackRubberBand saves the start point and edges, TrackMotion moves them and
 * EndTrack finishes. Motion is worked out from the saved start and not from the previous motion,
 * so a clamped step does not distort later ones. The edges are stored unsorted, as a drag may
 * cross them; GetRect gives the sorted form used for hit tests and drawing. tracking_ is -1 when
 * idle, else the hit code being dragged.
 */
#include "COrvaneRectTracker.h"

#include <wx/window.h>

#include <algorithm>
#include <array>

COrvaneRectTracker::COrvaneRectTracker() = default;

// Right and bottom lie one past the last pixel: a rectangle at 10,10 of 100 by 50 is stored with
// right 110 and bottom 60.
COrvaneRectTracker::COrvaneRectTracker(const wxRect& rect, int style)
    : left_(rect.x), top_(rect.y), right_(rect.x + rect.width), bottom_(rect.y + rect.height), style_(style) {}

void COrvaneRectTracker::SetRect(int left, int top, int right, int bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

wxRect COrvaneRectTracker::GetRect() const {
  return wxRect(std::min(left_, right_), std::min(top_, bottom_), std::abs(right_ - left_), std::abs(bottom_ - top_));
}

wxRect COrvaneRectTracker::GetTrueRect() const {
  wxRect r = GetRect();
  if (style_ & resizeOutside) r.Inflate(GetHandleSize());
  return r;
}

// The cursors are made on the first call, not at program start, when the toolkit may not be
// running yet. The hit code is the array index; clamping turns hitNothing into 0 rather than
// reading outside the array.
const wxCursor& COrvaneRectTracker::HandleCursor(int hit) {
  static const std::array<wxCursor, 10> cursors = {
      wxCursor(wxCURSOR_SIZENWSE), wxCursor(wxCURSOR_SIZENESW), wxCursor(wxCURSOR_SIZENWSE),
      wxCursor(wxCURSOR_SIZENESW), wxCursor(wxCURSOR_SIZENS),   wxCursor(wxCURSOR_SIZEWE),
      wxCursor(wxCURSOR_SIZENS),   wxCursor(wxCURSOR_SIZEWE),   wxCursor(wxCURSOR_SIZING),
      wxCursor(wxCURSOR_SIZING)};
  return cursors[std::clamp(hit, 0, 9)];
}

// Corner handles: squares of the handle size, outside the rectangle with resizeOutside.
wxRect COrvaneRectTracker::HandleRect(int handle) const {
  const wxRect r = GetRect();
  const int size = GetHandleSize();
  const bool outside = (style_ & resizeOutside) != 0;
  const int l = r.x, t = r.y, rr = r.x + r.width, b = r.y + r.height;
  int x = 0, y = 0;
  // For a rectangle at 100,100 of 200 by 100 and a handle size of 8, handle 1 lies at 300,92
  // outside or at 292,100 inside.
  switch (handle) {
    case 0: x = outside ? l - size : l; y = outside ? t - size : t; break;
    case 1: x = outside ? rr : rr - size; y = outside ? t - size : t; break;
    case 2: x = outside ? rr : rr - size; y = outside ? b : b - size; break;
    default: x = outside ? l - size : l; y = outside ? b : b - size; break;
  }
  return wxRect(x, y, size, size);
}

int COrvaneRectTracker::HitTestHandles(const wxPoint& pt) const {
  const wxRect truth = GetTrueRect();
  if (!truth.Contains(pt)) return hitNothing;
  // Corners are tested before sides, because the side bands start 4 pixels in and overlap handles
  // of 8 pixels; there the corner wins.
  for (int handle = 0; handle < 4; ++handle)
    if (HandleRect(handle).Contains(pt)) return handle;
  const int l = truth.x, t = truth.y, r = truth.x + truth.width, b = truth.y + truth.height;
  // Half-open bands (left, top, right, bottom), each only on a side long enough to hold one.
  auto in = [&pt](int x1, int y1, int x2, int y2) { return pt.x >= x1 && pt.x < x2 && pt.y >= y1 && pt.y < y2; };
  // The Contains test above cuts off what a band has outside the true rectangle. With one at 0,0
  // of 100 by 100, the top band answers for x from 4 to 95 and y from 0 to 7.
  if (l + 4 < r - 4 && in(l + 4, t - 4, r - 4, t + 8)) return 4;
  if (t + 4 < b - 4 && in(r - 8, t + 4, r + 4, b - 4)) return 5;
  if (l + 4 < r - 4 && in(l + 4, b - 8, r - 4, b + 4)) return 6;
  if (t + 4 < b - 4 && in(l - 4, t + 4, l + 8, b - 4)) return 7;
  if (style_ & hatchedBorder) return hitMiddle;
  wxRect body = GetRect();
  // The body also answers one pixel beyond the rectangle.
  body.Inflate(1);
  return body.Contains(pt) ? hitMiddle : hitNothing;
}

int COrvaneRectTracker::HitTest(const wxPoint& pt) const {
  if (!GetTrueRect().Contains(pt)) return hitNothing;
  if (style_ & (resizeInside | resizeOutside)) return HitTestHandles(pt);
  return hitMiddle;
}

bool COrvaneRectTracker::SetCursor(wxWindow* window, const wxPoint& pt, bool always) {
  int hit = HitTest(pt);
  if (hit < 0) return false;
  if (hit == hitMiddle && (style_ & hatchedBorder) && !GetRect().Contains(pt)) hit = hitBorder;
  // Without `always` only the resize codes 0 to 7 set a cursor; for the body and the border the
  // caller gets false and can choose its own.
  if (!always && hit > 7) return false;
  if (window) window->SetCursor(HandleCursor(hit));
  return true;
}

bool COrvaneRectTracker::Track(wxWindow*, const wxPoint& pt, bool allowInvert, wxWindow*) {
  const int handle = HitTestHandles(pt);
  if (handle < 0) return false;
  allowInvert_ = allowInvert;
  rubberBand_ = false;
  tracking_ = handle;
  trackStart_ = pt;
  startLeft_ = left_;
  startTop_ = top_;
  startRight_ = right_;
  startBottom_ = bottom_;
  return true;
}

bool COrvaneRectTracker::TrackRubberBand(wxWindow*, const wxPoint& pt, bool allowInvert) {
  SetRect(pt.x, pt.y, pt.x, pt.y);
  allowInvert_ = allowInvert;
  rubberBand_ = true;
  tracking_ = 2;  // the bottom-right corner follows the mouse
  trackStart_ = pt;
  startLeft_ = startRight_ = pt.x;
  startTop_ = startBottom_ = pt.y;
  return true;
}

void COrvaneRectTracker::TrackMotion(const wxPoint& pt) {
  if (tracking_ < 0) return;
  const int dx = pt.x - trackStart_.x, dy = pt.y - trackStart_.y;
  int l = startLeft_, t = startTop_, r = startRight_, b = startBottom_;
  // A corner moves two edges and a side moves one. Code 8, the body, moves all four by the same
  // amount, so the size stays.
  switch (tracking_) {
    case 0: l += dx; t += dy; break;
    case 1: r += dx; t += dy; break;
    case 2: r += dx; b += dy; break;
    case 3: l += dx; b += dy; break;
    case 4: t += dy; break;
    case 5: r += dx; break;
    case 6: b += dy; break;
    case 7: l += dx; break;
    default: l += dx; r += dx; t += dy; b += dy; break;
  }
  if (!allowInvert_) {
    // Without inversion a dragged edge stops at the opposite one.
    if (tracking_ == 0 || tracking_ == 3 || tracking_ == 7) l = std::min(l, r);
    if (tracking_ == 1 || tracking_ == 2 || tracking_ == 5) r = std::max(r, l);
    if (tracking_ == 0 || tracking_ == 1 || tracking_ == 4) t = std::min(t, b);
    if (tracking_ == 2 || tracking_ == 3 || tracking_ == 6) b = std::max(b, t);
  }
  SetRect(l, t, r, b);
}

bool COrvaneRectTracker::EndTrack(const wxPoint& pt) {
  if (tracking_ < 0) return false;
  // The release point is applied while tracking_ is still set, since TrackMotion does nothing
  // without a running track.
  TrackMotion(pt);
  tracking_ = -1;
  // Normalised, as the rectangle is kept once the mouse is released.
  const wxRect r = GetRect();
  SetRect(r.x, r.y, r.x + r.width, r.y + r.height);
  // Only a new rubber band can fail for lack of size; a finished move or resize returns true even
  // with zero width or height.
  return !rubberBand_ || (r.width > 0 && r.height > 0);
}

void COrvaneRectTracker::Draw(wxDC& dc) const {
  const wxRect r = GetRect();
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  wxPen pen(*wxBLACK, 1, (style_ & dottedLine) ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID);
  dc.SetPen(pen);
  dc.DrawRectangle(r);
  if (style_ & (resizeInside | resizeOutside)) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    for (int handle = 0; handle < 4; ++handle) dc.DrawRectangle(HandleRect(handle));
  }
}
