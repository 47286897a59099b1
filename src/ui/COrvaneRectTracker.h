#pragma once
// The selection rectangle of the preview: drawn with handles, hit-tested, moved and resized by the
// mouse. The owner forwards mouse moves and the release while a track runs (no modal loop here).
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

class COrvaneRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  // Hit codes: 0-3 corners (top-left, top-right, bottom-right, bottom-left), 4-7 sides (top, right,
  // bottom, left), 8 body, 9 hatched border, -1 nothing.
  enum { hitNothing = -1, hitMiddle = 8, hitBorder = 9 };

  COrvaneRectTracker();
  COrvaneRectTracker(const wxRect& rect, int style);
  virtual ~COrvaneRectTracker() = default;

  // The rectangle may be inverted while a corner is dragged past the opposite one.
  void SetRect(int left, int top, int right, int bottom);
  wxRect GetRect() const;  // normalised
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }
  int GetStyle() const { return style_; }

  virtual int GetHandleSize() const { return 8; }
  // The rectangle together with its outside handles.
  wxRect GetTrueRect() const;
  int HitTest(const wxPoint& pt) const;
  int HitTestHandles(const wxPoint& pt) const;
  // Sets the cursor for the point (client coordinates of `window`); false when it declines.
  virtual bool SetCursor(wxWindow* window, const wxPoint& pt, bool always);
  virtual int ReservedSize() const { return 8; }

  // Starts moving a handle or the body at `pt`; false when the point hits nothing.
  virtual bool Track(wxWindow* window, const wxPoint& pt, bool allowInvert, wxWindow* clipTo);
  // Starts a new rectangle at `pt` (its bottom-right corner follows the mouse).
  bool TrackRubberBand(wxWindow* window, const wxPoint& pt, bool allowInvert);
  bool IsTracking() const { return tracking_ >= 0; }
  void TrackMotion(const wxPoint& pt);
  // Ends the track; true when it leaves a rectangle of some size.
  bool EndTrack(const wxPoint& pt);

  void Draw(wxDC& dc) const;

  static const wxCursor& HandleCursor(int hit);

 private:
  wxRect HandleRect(int handle) const;

  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int style_ = 0;
  int tracking_ = -1;
  bool allowInvert_ = false;
  bool rubberBand_ = false;
  wxPoint trackStart_;
  int startLeft_ = 0, startTop_ = 0, startRight_ = 0, startBottom_ = 0;
};
