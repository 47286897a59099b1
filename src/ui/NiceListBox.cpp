/*
 * Keeps row texts and data pointers in two parallel vectors and lets wxVListBox do the scrolling
 * and selection. The base knows only the row count and calls back for each row's height and
 * drawing, so Append and Clear must keep that count in step with the vectors.
 */
#include "NiceListBox.h"

#include <wx/dc.h>
#include <wx/settings.h>

CNiceListBox::CNiceListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_SUNKEN),
      m_font(wxFontInfo(wxSize(0, 14)).Family(wxFONTFAMILY_SWISS).FaceName("Arial")),
      m_selectionBrush(wxColour(0xCB, 0xD0, 0xF5)) {
  SetBackgroundColour(*wxWHITE);
}

int CNiceListBox::Append(const wxString& text, void* data) {
  m_items.push_back(text);
  m_rowData.push_back(data);
  SetItemCount(m_items.size());
  RefreshAll();
  return static_cast<int>(m_items.size()) - 1;
}

void CNiceListBox::Clear() {
  m_items.clear();
  m_rowData.clear();
  wxVListBox::Clear();
}

// All rows are equally high: 14 pixels of font plus 6 make 20.
wxCoord CNiceListBox::OnMeasureItem(size_t) const { return m_font.GetPixelSize().y + 6; }

void CNiceListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const {
  // The base's drawing callback is const while the overridable DrawItem is not, hence the cast.
  const_cast<CNiceListBox*>(this)->DrawItem(dc, rect, row, IsSelected(row));
}

void CNiceListBox::DrawItem(wxDC& dc, const wxRect& rect, size_t row, bool selected) {
  if (row >= m_items.size()) return;
  dc.SetBrush(selected ? m_selectionBrush : *wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  dc.SetFont(m_font);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  wxDCClipper clip(dc, rect);
  dc.DrawLabel(m_items[row], rect, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
}
