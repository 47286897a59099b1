/*
 * Shows file names with page ranges in a ticked report list and keeps the full paths beside it in
 * m_paths. Each row's item data holds the index of its path, which links AddFile to
 * GetFileAndRange. One hidden text control serves as editor for all rows between BeginEdit and
 * EndEdit.
 */
#include "MergeListPlaceholder.h"

#include <wx/filename.h>

#include "Messages.h"
#include "PdfToolsUiHooks.h"

MergeListPlaceholder::MergeListPlaceholder(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT) {
  EnableCheckBoxes();
  InsertColumn(0, ToWx(LoadResourceString(311)), wxLIST_FORMAT_LEFT);
  InsertColumn(1, ToWx(LoadResourceString(312)), wxLIST_FORMAT_RIGHT);
  m_editor = new wxTextCtrl(this, 15001, wxEmptyString, wxPoint(0, 0), wxSize(1, 1), wxTE_RIGHT);
  m_editor->Hide();
  SizeColumns();
}

void MergeListPlaceholder::AddFile(int row, const wxString& path, const wxString& range) {
  m_paths.Add(path);
  long item = InsertItem(row, wxFileName(path).GetFullName());
  SetItem(item, 1, range);
  // The index in m_paths, not the row number: a file inserted at row 0 moves the other rows down,
  // yet their paths are still found.
  SetItemData(item, m_paths.size() - 1);
  CheckItem(item, true);
}

void MergeListPlaceholder::GetFileAndRange(int row, wxString& path, wxString& range) const {
  path = m_paths[GetItemData(row)];
  range = GetItemText(row, 1);
}

void MergeListPlaceholder::SizeColumns() {
  int width = GetClientSize().x;
  SetColumnWidth(0, width * 60 / 100);
  SetColumnWidth(1, width * 40 / 100);
}

void MergeListPlaceholder::BeginEdit(int row, int column) {
  // Only the range column can be edited.
  if (column != 1 || row < 0 || row >= GetItemCount()) return;
  m_editRow = row;
  m_editor->SetValue(GetItemText(row, 1));
  m_editor->Show();
}

void MergeListPlaceholder::EndEdit(bool store) {
  // Once the editor is hidden, a further call stores nothing.
  if (m_editor->IsShown() && store && m_editRow >= 0 && m_editRow < GetItemCount()) {
    SetItem(m_editRow, 1, m_editor->GetValue());
  }
  m_editor->Hide();
  m_editRow = -1;
}
