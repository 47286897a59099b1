#pragma once
// The merge dialog's file list: a tick box, the file name and an editable page-range cell per row.
// A click on the range cell of a selected row edits it in place.
#include <wx/arrstr.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

class CMergeFilesListCtrl : public wxListCtrl {
 public:
  static constexpr int kEditorId = 15001;

  CMergeFilesListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
  ~CMergeFilesListCtrl() override;

  void AddFile(int row, const wxString& path, const wxString& range);
  void GetFileAndRange(int row, wxString& path, wxString& range) const;
  void SizeColumns();
  void EndEdit(bool store);

  // Column under a client point (the toolkit does not say); -1 outside the columns.
  int ColumnAt(const wxPoint& pt) const;
  // Opens the editor on a cell as a click on it would.
  void BeginEdit(int row, int column);
  wxTextCtrl* GetEditor() const { return editor_; }
  int GetEditRow() const { return editRow_; }
  bool IsRowTicked(int row) const { return IsItemChecked(row); }
  void TickRow(int row, bool on) { CheckItem(row, on); }

 private:
  wxWindow* Inner() const;
  void OnLeftDown(wxMouseEvent& event);
  void OnEditorKillFocus(wxFocusEvent& event);
  void OnEditorEnter(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);

  wxTextCtrl* editor_ = nullptr;
  int editRow_ = -1;
  int editColumn_ = -1;
  wxArrayString paths_;
};
