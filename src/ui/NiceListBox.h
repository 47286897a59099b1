#pragma once
// An owner-drawn list of text rows with its own font (Arial, 14 pixels) and a soft blue selection.
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/vlbox.h>

#include <vector>

class CNiceListBox : public wxVListBox {
 public:
  CNiceListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

  int Append(const wxString& text, void* data = nullptr);
  void Clear();
  size_t GetCount() const { return m_items.size(); }
  wxString GetString(size_t row) const { return m_items[row]; }
  void* GetRowData(size_t row) const { return m_rowData[row]; }
  const wxFont& GetListFont() const { return m_font; }

  // Draws one row: its text, single-line and vertically centred, over the selection or white.
  virtual void DrawItem(wxDC& dc, const wxRect& rect, size_t row, bool selected);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t row) const override {}
  wxCoord OnMeasureItem(size_t row) const override;

  wxFont m_font;
  wxBrush m_selectionBrush;

 private:
  std::vector<wxString> m_items;
  std::vector<void*> m_rowData;
};
