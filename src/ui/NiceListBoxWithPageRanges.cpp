/*
 * Gives the selected row a button-like cell holding its page ranges, and lets the user edit them
 * in a text box laid over that cell. A press inside the cell arms it, a release inside it opens
 * the editor, and loss of focus commits the text through FinishRangeEdit. Painting and the mouse
 * handlers follow the current selection, so one cell is live at a time. The hot and pressed flags
 * set by the handlers decide how DrawItem paints the button.
 */
#include "NiceListBoxWithPageRanges.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "PageRange.h"
#include "PdfToolsUiHooks.h"

const wxColour CNiceListBoxWithPageRanges::kChangedRangeColour(0x00, 0x83, 0xD7);

CNiceListBoxWithPageRanges::CNiceListBoxWithPageRanges(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size)
    : CNiceListBox(parent, id, pos, size) {
  // One hidden editor serves all edits; its 1 by 1 size is a placeholder that OnLeftUp replaces
  // with the cell's rectangle.
  m_rangeEdit = new wxTextCtrl(this, kRangeEditId, wxEmptyString, wxPoint(0, 0), wxSize(1, 1),
                               wxTE_CENTRE | wxBORDER_SIMPLE);
  m_rangeEdit->SetFont(m_font);
  m_rangeEdit->Hide();
  m_rangeEdit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    FinishRangeEdit();
  });
  Bind(wxEVT_LEFT_DOWN, &CNiceListBoxWithPageRanges::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CNiceListBoxWithPageRanges::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CNiceListBoxWithPageRanges::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CNiceListBoxWithPageRanges::OnLeave, this);
}

PageRangeRow* CNiceListBoxWithPageRanges::SelectedRow() const {
  const int row = GetSelection();
  if (row < 0 || static_cast<size_t>(row) >= GetCount()) return nullptr;
  return static_cast<PageRangeRow*>(GetRowData(row));
}

wxRect CNiceListBoxWithPageRanges::RangeCell() const {
  const int row = GetSelection();
  if (!SelectedRow()) return wxRect();
  wxRect item = GetItemRect(row);
  // Multiplying before dividing keeps whole-number precision: with x 0 and width 200, left is 166
  // and the cell is 34 pixels wide.
  const int left = item.x + item.width * 83 / 100;
  return wxRect(left, item.y, item.GetRight() + 1 - left, item.height);
}

void CNiceListBoxWithPageRanges::DrawItem(wxDC& dc, const wxRect& rect, size_t row, bool selected) {
  auto* data = row < GetCount() ? static_cast<PageRangeRow*>(GetRowData(row)) : nullptr;
  if (!data || !selected) {
    CNiceListBox::DrawItem(dc, rect, row, selected);
    return;
  }
  // Must stay the same split as in RangeCell, or clicks would miss the button drawn here.
  const int left = rect.x + rect.width * 83 / 100;
  const wxRect cell(left, rect.y, rect.GetRight() + 1 - left, rect.height);
  int flags = 0;
  // The button looks pressed only while the pointer is over it; dragging off raises it although
  // m_cellPressed stays set.
  if (m_cellHot) flags |= m_cellPressed ? wxCONTROL_PRESSED : wxCONTROL_CURRENT;
  wxRendererNative::Get().DrawPushButton(this, dc, cell, flags);
  dc.SetFont(m_font);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(data->range != data->defaultRange ? kChangedRangeColour
                                                          : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  {
    // Keeps long range text inside the cell; the scope ends the clipping before the base class
    // draws the rest of the row.
    wxDCClipper clip(dc, cell);
    dc.DrawLabel(ToWx(data->range), cell, wxALIGN_CENTRE);
  }
  CNiceListBox::DrawItem(dc, wxRect(rect.x, rect.y, left + 1 - rect.x, rect.height), row, selected);
}

void CNiceListBoxWithPageRanges::RefreshCell() {
  const wxRect cell = RangeCell();
  if (!cell.IsEmpty()) RefreshRect(cell);
}

void CNiceListBoxWithPageRanges::OnLeftDown(wxMouseEvent& event) {
  // Without a selected row the rectangle is empty and contains no point, so the press goes on to
  // the list.
  if (RangeCell().Contains(event.GetPosition())) {
    m_cellPressed = true;
    RefreshCell();
    return;
  }
  event.Skip();
}

void CNiceListBoxWithPageRanges::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  const wxRect cell = RangeCell();
  PageRangeRow* row = SelectedRow();
  if (m_cellPressed && row && cell.Contains(event.GetPosition())) {
    m_cellPressed = false;
    m_rangeEdit->SetSize(cell);
    m_rangeEdit->SetValue(ToWx(row->range));
    m_rangeEdit->Show();
    m_rangeEdit->SelectAll();
    m_rangeEdit->ShowPosition(m_rangeEdit->GetLastPosition());
    m_rangeEdit->SetFocus();
    return;
  }
  m_cellPressed = false;
}

void CNiceListBoxWithPageRanges::FinishRangeEdit() {
  // Nothing is taken from a hidden editor, so old text cannot reach a row.
  if (!m_rangeEdit->IsShown()) return;
  const std::u16string typed = FromWx(m_rangeEdit->GetValue());
  PageRangeList ranges;
  // Text that does not parse is dropped and the row keeps its former range.
  if (PageRangeRow* row = SelectedRow(); row && ranges.Parse(typed.c_str())) row->range = typed;
  m_rangeEdit->Hide();
  RefreshCell();
}

void CNiceListBoxWithPageRanges::OnMotion(wxMouseEvent& event) {
  event.Skip();
  const bool inside = RangeCell().Contains(event.GetPosition());
  // Repaints only when the pointer crosses the cell's edge, not on each move.
  if (inside == m_cellHot) return;
  m_cellHot = inside;
  RefreshCell();
}

void CNiceListBoxWithPageRanges::OnLeave(wxMouseEvent& event) {
  event.Skip();
  if (!m_cellHot) return;
  m_cellHot = false;
  RefreshCell();
}
