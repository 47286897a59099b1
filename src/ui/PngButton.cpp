#include "PngButton.h"

#include <wx/dc.h>

CPngButton::CPngButton(wxWindow* parent, wxWindowID id, const int* modeSource) : m_modeSource(modeSource) {
  Create(parent, id);
}

int CPngButton::GetWidth() const {
  for (const wxRect& r : m_placements)
    if (r.width > 0) return r.width;
  return 0;
}

// The tab buttons of the converter and creator layouts stay pressed in their own mode.
bool CPngButton::IsCurrentTab() const {
  const int mode = CurrentMode();
  return (GetId() == 180 && mode == 0) || (GetId() == 181 && mode == 1) || (GetId() == 281 && mode == 2);
}

CPngButton::ImageSet CPngButton::ChooseImageSet(int state) const {
  if ((state & kStateSelected) || IsCurrentTab()) return kPressed;
  if (state & kStateDisabled) return kDisabled;
  if (IsHover()) return kHover;
  return kNormal;
}

void CPngButton::DrawItem(wxDC& dc, const wxRect& rect, int state) {
  const int mode = CurrentMode();
  if (mode < 0 || mode > 2) return;
  const wxBitmap* bitmap = &m_images[ChooseImageSet(state)][mode];
  // A state without its own picture shows the normal one rather than nothing.
  if (!bitmap->IsOk()) bitmap = &m_images[kNormal][mode];
  if (!bitmap->IsOk()) return;
  dc.DrawBitmap(*bitmap, rect.GetTopLeft(), false);
}
