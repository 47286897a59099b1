#pragma once
// A label drawn over the skinned dialog's background: it paints the part of the background under it,
// then its text, so it looks transparent. Text that is wider than the label is drawn in a smaller
// size rather than cut off.
#include <wx/control.h>

class CDialogWithBackground;

class CTransparentStatic : public wxControl {
 public:
  CTransparentStatic(CDialogWithBackground* background, wxWindowID id, const wxString& label,
                     const wxPoint& pos, const wxSize& size, long style = 0);

  void SetLabel(const wxString& label) override;
  // The font size the label draws its current text with (the control's font, or smaller to fit).
  wxFont FittingFont(wxDC& dc) const;

 private:
  void OnPaint(wxPaintEvent& event);
  bool AcceptsFocus() const override { return false; }

  CDialogWithBackground* m_background;

  wxDECLARE_EVENT_TABLE();
};
