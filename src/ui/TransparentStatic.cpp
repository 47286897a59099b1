/*
 * Paints a label as if it were transparent. OnPaint copies the patch of the dialog's current
 * background under the control, then draws the text over it in whatever font FittingFont settles
 * on. The dialog is both wx parent and source of the bitmap, so the label keeps only a plain
 * pointer to it and asks for the background afresh at each paint.
 */
#include "TransparentStatic.h"

#include <wx/dcbuffer.h>

#include "DialogWithBackground.h"

wxBEGIN_EVENT_TABLE(CTransparentStatic, wxControl)
  EVT_PAINT(CTransparentStatic::OnPaint)
wxEND_EVENT_TABLE()

CTransparentStatic::CTransparentStatic(CDialogWithBackground* background, wxWindowID id, const wxString& label,
                                       const wxPoint& pos, const wxSize& size, long style)
    : m_background(background) {
  // Only the alignment bits of the caller's style are kept; OnPaint reads them back through
  // HasFlag.
  wxControl::Create(background, id, pos, size, (style & wxALIGN_MASK) | wxBORDER_NONE);
  // wxAutoBufferedPaintDC requires this style, and it stops the system from erasing the background
  // before OnPaint runs.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxFont(wxFontInfo(wxSize(0, 11)).Family(wxFONTFAMILY_SWISS)));
  SetForegroundColour(wxColour(0x25, 0x34, 0x48));
  wxControl::SetLabel(label);
}

void CTransparentStatic::SetLabel(const wxString& label) {
  if (label == GetLabel()) return;
  wxControl::SetLabel(label);
  // The whole label is repainted from the background, so new text never lies over old text.
  Refresh();
}

// Tries pixel heights downwards from the control's own, such as 11, 10, 9, and stops at the first
// whose text fits the width. At 7 it gives up and returns that size even if the text is still too
// wide. The DC is left with the last font tried.
wxFont CTransparentStatic::FittingFont(wxDC& dc) const {
  wxFont font = GetFont();
  const int width = GetClientSize().x;
  const wxString text = GetLabelText();
  for (int px = font.GetPixelSize().y; px > 6; --px) {
    font.SetPixelSize(wxSize(0, px));
    dc.SetFont(font);
    if (dc.GetTextExtent(text).x <= width) break;
  }
  return font;
}

void CTransparentStatic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  const wxBitmap& background = m_background->CurrentBackground();
  const wxPoint at = GetPosition();
  // GetSubBitmap needs a rectangle wholly inside the bitmap, so a label that reaches past its edge
  // gets the plain background colour.
  if (background.IsOk() && wxRect(background.GetSize()).Contains(wxRect(at, size))) {
    dc.DrawBitmap(background.GetSubBitmap(wxRect(at, size)), 0, 0, false);
  } else {
    dc.SetBackground(wxBrush(m_background->GetBackgroundColour()));
    dc.Clear();
  }
  dc.SetFont(FittingFont(dc));
  dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxColour(0x90, 0x98, 0xA4));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  int align = wxALIGN_CENTRE_VERTICAL;
  if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) align |= wxALIGN_CENTRE_HORIZONTAL;
  else if (HasFlag(wxALIGN_RIGHT)) align |= wxALIGN_RIGHT;
  dc.DrawLabel(GetLabelText(), wxRect(size), align);
}
