#pragma once
// A list whose selected row shows its page ranges in a cell drawn as a push button at the right;
// clicking the cell opens an editor over it. A typed range is kept only when it parses.
#include <string>

#include "NiceListBox.h"

class wxTextCtrl;

// What a row's data points to; the code that adds the rows keeps these alive.
struct PageRangeRow {
  std::u16string first;         // not used by the list
  std::u16string range;         // the row's page ranges as typed
  std::u16string defaultRange;  // the ranges the row started with
};

class CNiceListBoxWithPageRanges : public CNiceListBox {
 public:
  enum : int { kRangeEditId = 15001 };
  static const wxColour kChangedRangeColour;

  CNiceListBoxWithPageRanges(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize);

  // The selected row's range cell (from 83% of the row's width to its right edge); empty without one.
  wxRect RangeCell() const;
  wxTextCtrl* GetRangeEdit() const { return m_rangeEdit; }
  bool IsCellHot() const { return m_cellHot; }
  bool IsCellPressed() const { return m_cellPressed; }

  void DrawItem(wxDC& dc, const wxRect& rect, size_t row, bool selected) override;
  // Takes the editor's text into the selected row when it parses, and hides the editor.
  void FinishRangeEdit();

 private:
  PageRangeRow* SelectedRow() const;
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void RefreshCell();

  wxTextCtrl* m_rangeEdit;
  bool m_cellPressed = false;
  bool m_cellHot = false;
};
