#pragma once
// An owner-drawn button whose face is drawn in the desktop's look through a CThemeHelper.
#include "COwnerDrawnButton.h"
#include "CThemeHelper.h"

class CThemedButton : public COwnerDrawnButton {
 public:
  CThemedButton();
  CThemedButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  // Not owned; null or an unthemed desktop draws the classic face with edges.
  void AttachThemeHelper(CThemeHelper* helper);
  int SetToolbarLook(bool on, bool repaint = true);
  bool GetToolbarLook() const { return toolbarLook_; }
  // Theme state for the current look: 4 disabled, 3 pressed, 2 hovered, 5 default, 1 otherwise.
  int ThemeState(bool pressed, bool disabled) const;

  void PaintFace(wxDC& dc, wxRect& rect) override;
  void PaintFrame(wxDC& dc, wxRect& rect) override;

 private:
  bool Themed() const;
  CThemeHelper* themeHelper_ = nullptr;
  bool toolbarLook_ = false;
};
