#pragma once
// Stand-in for the merge file list until the list control with in-place range editing is in the
// build: same operations and names, a tick box, the file name and the range text per row.
#include <wx/arrstr.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

class MergeListPlaceholder : public wxListCtrl {
 public:
  MergeListPlaceholder(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);

  void AddFile(int row, const wxString& path, const wxString& range);
  void GetFileAndRange(int row, wxString& path, wxString& range) const;
  void SizeColumns();
  void EndEdit(bool store);
  void BeginEdit(int row, int column);
  wxTextCtrl* GetEditor() const { return m_editor; }
  bool IsRowTicked(int row) const { return IsItemChecked(row); }
  void TickRow(int row, bool on) { CheckItem(row, on); }

 private:
  wxTextCtrl* m_editor = nullptr;
  int m_editRow = -1;
  wxArrayString m_paths;
};
