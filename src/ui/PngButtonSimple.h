#pragma once
// An image button with one picture per state and no modes; the owner puts the pictures in.
#include <wx/bitmap.h>

#include "HoverButton.h"

class CPngButtonSimple : public CHoverButton {
 public:
  CPngButtonSimple(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

  wxBitmap m_normal;
  wxBitmap m_pressed;
  wxBitmap m_disabled;
  wxBitmap m_hover;

  void DrawItem(wxDC& dc, const wxRect& rect, int state) override;
};
