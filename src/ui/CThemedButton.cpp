/*
 * Decides at each paint whether the face comes from the theme helper or from COwnerDrawnButton.
 * Themed drawing suppresses the separate frame; without a usable theme both steps go to the base
 * class.
 */
#include "CThemedButton.h"

CThemedButton::CThemedButton() { drawBorder_ = false; }

CThemedButton::CThemedButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style) {
  drawBorder_ = false;
  Create(parent, id, label, pos, size, style);
}

void CThemedButton::AttachThemeHelper(CThemeHelper* helper) {
  themeHelper_ = helper;
  // Both constructors turn edges off, so the classic look has to turn them on here.
  if (!helper || !helper->IsAppThemed()) drawBorder_ = true;
}

int CThemedButton::SetToolbarLook(bool on, bool repaint) {
  toolbarLook_ = on;
  if (repaint) Refresh();
  return 0;
}

bool CThemedButton::Themed() const { return themeHelper_ && themeHelper_->IsAppThemed(); }

// The order sets the priority: a disabled button ignores press and hover, and a pressed one
// ignores hover.
int CThemedButton::ThemeState(bool pressed, bool disabled) const {
  if (disabled) return themeStateDisabled;
  if (pressed) return themeStatePressed;
  if (hover_) return themeStateHot;
  if (isDefault_ && (!toolbarLook_ || drawBorder_)) return themeStateDefaulted;
  return themeStateNormal;
}

void CThemedButton::PaintFace(wxDC& dc, wxRect& rect) {
  if (Themed()) {
    if (HTHEME theme = themeHelper_->OpenThemeData(this, toolbarLook_ ? L"TOOLBAR" : L"BUTTON")) {
      themeHelper_->DrawThemeBackground(theme, this, dc, themePartButton, ThemeState(pressed_, disabled_), rect,
                                        nullptr);
      themeHelper_->CloseThemeData(theme);
      return;
    }
  }
  // Also reached when the helper reports a theme but returns a null handle.
  COwnerDrawnButton::PaintFace(dc, rect);
}

void CThemedButton::PaintFrame(wxDC& dc, wxRect& rect) {
  if (Themed()) return;
  COwnerDrawnButton::PaintFrame(dc, rect);
}
