/*
 * Fills a two-column list with files and lets the second column be edited through a single text
 * control laid over the cell. A left click on that column of an already selected row leads to
 * BeginEdit; Enter or loss of focus leads to EndEdit, which writes the text back into the cell.
 * The rows show only file names, so the full paths sit in a separate array that is reached through
 * the item data of a row.
 */
#include "CMergeFilesListCtrl.h"

#include <wx/filename.h>

#include "Messages.h"
#include "TextEncoding.h"

// Null when no child matches; callers then treat the list itself as the click target and leave
// coordinates unshifted.
wxWindow* CMergeFilesListCtrl::Inner() const {
  // The toolkit's list is a header and an inner window that takes the clicks.
  for (wxWindow* child : GetChildren())
    if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin)) return child;
  return nullptr;
}

namespace {
wxString FromTable(unsigned id) { return wxString::FromUTF8(win::Utf16ToUtf8(LoadResourceString(id))); }
}  // namespace

CMergeFilesListCtrl::CMergeFilesListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT) {
  EnableCheckBoxes(true);
  InsertColumn(0, FromTable(311), wxLIST_FORMAT_LEFT);
  InsertColumn(1, FromTable(312), wxLIST_FORMAT_RIGHT);
  SizeColumns();
  // Enter confirms the edit; it must not reach the dialog's default button.
  editor_ = new wxTextCtrl(this, kEditorId, wxString(), wxPoint(0, 0), wxSize(1, 1),
                           wxTE_RIGHT | wxBORDER_SIMPLE | wxTE_PROCESS_ENTER);
  editor_->Hide();
  editor_->Bind(wxEVT_TEXT_ENTER, &CMergeFilesListCtrl::OnEditorEnter, this);
  editor_->Bind(wxEVT_KILL_FOCUS, &CMergeFilesListCtrl::OnEditorKillFocus, this);
  // Clicks land on the list's inner window in the toolkit's own implementation.
  wxWindow* inner = Inner();
  (inner ? inner : static_cast<wxWindow*>(this))->Bind(wxEVT_LEFT_DOWN, &CMergeFilesListCtrl::OnLeftDown, this);
  Bind(wxEVT_SIZE, &CMergeFilesListCtrl::OnSize, this);
}

CMergeFilesListCtrl::~CMergeFilesListCtrl() {
  if (editor_) {
    // Taking down a focused editor can raise a focus loss, and its handler must not run on a list
    // that is being destroyed.
    editor_->Unbind(wxEVT_KILL_FOCUS, &CMergeFilesListCtrl::OnEditorKillFocus, this);
    editor_->Destroy();
    editor_ = nullptr;
  }
}

void CMergeFilesListCtrl::SizeColumns() {
  const int w = GetClientSize().x;
  SetColumnWidth(0, w * 60 / 100);
  SetColumnWidth(1, w * 40 / 100);
}

void CMergeFilesListCtrl::OnSize(wxSizeEvent& event) {
  event.Skip();
}

// The item data holds the index into paths_, not the row, so a path stays with its file when rows
// shift. Adding a and then b, both at row 0, leaves b in row 0 with index 1 and a in row 1 with
// index 0.
void CMergeFilesListCtrl::AddFile(int row, const wxString& path, const wxString& range) {
  paths_.Add(path);
  const long at = InsertItem(row, wxFileName(path).GetFullName());
  SetItem(at, 1, range);
  SetItemData(at, static_cast<long>(paths_.size() - 1));
  CheckItem(at, true);
}

void CMergeFilesListCtrl::GetFileAndRange(int row, wxString& path, wxString& range) const {
  const long index = static_cast<long>(GetItemData(row));
  path = (index >= 0 && index < static_cast<long>(paths_.size())) ? paths_[index] : wxString();
  range = GetItemText(row, 1);
}

int CMergeFilesListCtrl::ColumnAt(const wxPoint& pt) const {
  // The toolkit reports no column for a point: measure the cells of a row on that line.
  int flags = 0;
  wxWindow* inner = Inner();
  const wxPoint innerPt = inner ? pt - inner->GetPosition() : pt;
  long row = HitTest(innerPt, flags);
  // Off the rows, row 0 stands in, because a column has the same horizontal extent in every row.
  // An empty list has nothing to measure and gives -1.
  if (row < 0) row = GetItemCount() > 0 ? 0 : -1;
  if (row < 0) return -1;
  for (int col = 0; col < GetColumnCount(); ++col) {
    wxRect cell;
    if (!GetSubItemRect(row, col, cell)) continue;
    if (pt.x >= cell.x && pt.x < cell.x + cell.width) return col;
  }
  return -1;
}

void CMergeFilesListCtrl::OnLeftDown(wxMouseEvent& event) {
  wxWindow* inner = Inner();
  const wxPoint innerPt = event.GetPosition();
  const wxPoint pt = inner && event.GetEventObject() == inner ? innerPt + inner->GetPosition() : innerPt;
  int flags = 0;
  const long row = HitTest(innerPt, flags);
  // Read before the list handles the click, so this is the earlier selection: a first click only
  // selects the row, a further one edits it.
  const bool selected = row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED) != 0;
  event.Skip();  // the list selects, ticks and focuses first
  // Put off until the list has finished with the click. If the editor opened now, the list could
  // take the focus back and so close it at once.
  if (selected && ColumnAt(pt) == 1) CallAfter([this, row] { BeginEdit(static_cast<int>(row), 1); });
}

void CMergeFilesListCtrl::BeginEdit(int row, int column) {
  wxRect cell;
  if (row < 0 || row >= GetItemCount() || !GetSubItemRect(row, column, cell, wxLIST_RECT_LABEL)) return;
  editor_->SetFont(GetFont());
  editor_->SetSize(cell);
  editor_->SetValue(GetItemText(row, column));
  editor_->Show();
  editor_->SelectAll();
  editor_->SetInsertionPointEnd();
  editor_->SetFocus();
  editRow_ = row;
  editColumn_ = column;
}

void CMergeFilesListCtrl::EndEdit(bool store) {
  // A focus loss that arrives when the editor is already hidden does nothing. The row is checked
  // again below, as the list may have become shorter since BeginEdit.
  if (!editor_ || !editor_->IsShown()) return;
  if (store && editRow_ >= 0 && editRow_ < GetItemCount()) SetItem(editRow_, editColumn_, editor_->GetValue());
  editor_->Hide();
}

void CMergeFilesListCtrl::OnEditorKillFocus(wxFocusEvent& event) {
  EndEdit(true);
  event.Skip();
}

void CMergeFilesListCtrl::OnEditorEnter(wxCommandEvent&) { EndEdit(true); }
