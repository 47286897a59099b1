/*
 * Paints the bitmap for the button's current state, where pressed wins over disabled and disabled
 * over hover; a state without a valid bitmap draws nothing.
 */
#include "PngButtonSimple.h"

#include <wx/dc.h>

CPngButtonSimple::CPngButtonSimple(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  Create(parent, id, wxEmptyString, pos, size);
}

void CPngButtonSimple::DrawItem(wxDC& dc, const wxRect& rect, int state) {
  const wxBitmap* bitmap = &m_normal;
  if (state & kStateSelected) bitmap = &m_pressed;
  else if (state & kStateDisabled) bitmap = &m_disabled;
  else if (IsHover()) bitmap = &m_hover;
  if (bitmap->IsOk()) dc.DrawBitmap(*bitmap, rect.GetTopLeft(), false);
}
