/*
 * Lets the user gather PDF files with a page range each, order and tick them, and hands the ticked
 * rows to the merge job. The list control itself holds paths, ranges and ticks; the job record is
 * filled only in OnOK. List events go through OnListItemChanged to UpdateMergeControls, which sets
 * the buttons and previews the row in m_selectionMark. Changes made by the code also raise such
 * events, so m_syncEnabled holds back updates during adding and removing, and m_moving protects
 * the mark during moves.
 */
#include "PdfToolsMerge.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PDFDocument.h"
#include "PasswordCache.h"
#include "PasswordCallbackClass.h"
#include "PdfToolsUiHooks.h"

CPdfToolsMerge::CPdfToolsMerge()
    : CPdfToolsBaseDialog({"Merge PDF", "Merge PDF",
                           "Merge several PDF documents or parts of them into one PDF document.", 94, "Merge"}) {}

wxSizer* CPdfToolsMerge::BuildBody() {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  auto* files = new wxStaticBoxSizer(wxHORIZONTAL, this, "Documents to merge");
  wxWindow* parent = files->GetStaticBox();
  m_fileList = new CMergeFilesListCtrl(parent, IDC_MERGE_LIST, wxDefaultPosition, wxSize(380, 300));
  files->Add(m_fileList, 1, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  // The first entry names std::pair and so fixes the element type; the plain braces after it are
  // converted to that type.
  for (auto [id, label] : {std::pair{IDC_MERGE_ADD, "Add Files"}, {IDC_MERGE_REMOVE, "Remove Files"},
                           {IDC_MERGE_UP, "Move Up"}, {IDC_MERGE_DOWN, "Move Down"}}) {
    buttons->Add(new wxButton(parent, id, label), 0, wxEXPAND | wxBOTTOM, 6);
  }
  files->Add(buttons, 0, wxTOP | wxRIGHT, 6);
  body->Add(files, 1, wxEXPAND | wxRIGHT, 10);
  body->Add(MakePreviewGroup(0, wxSize(250, 300)), 0, wxEXPAND);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddFiles(); }, IDC_MERGE_ADD);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveFiles(); }, IDC_MERGE_REMOVE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveUp(); }, IDC_MERGE_UP);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveDown(); }, IDC_MERGE_DOWN);
  // Selecting, deselecting, ticking and unticking share one handler, so the row touched last by
  // any of them becomes the previewed one.
  auto changed = [this](wxListEvent& e) { OnListItemChanged(static_cast<int>(e.GetIndex())); };
  m_fileList->Bind(wxEVT_LIST_ITEM_SELECTED, changed);
  m_fileList->Bind(wxEVT_LIST_ITEM_DESELECTED, changed);
  m_fileList->Bind(wxEVT_LIST_ITEM_CHECKED, changed);
  m_fileList->Bind(wxEVT_LIST_ITEM_UNCHECKED, changed);
  return body;
}

void CPdfToolsMerge::OnInitDialog() {
  CPdfToolsBaseDialog::OnInitDialog();
  m_fileList->SizeColumns();
  UpdateMergeControls();
}

bool CPdfToolsMerge::IsRowSelected(int row) const {
  return m_fileList->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

// Row by row: the list's own count of selected rows lags behind deletions.
bool CPdfToolsMerge::AnyRowSelected() const {
  for (int row = 0; row < m_fileList->GetItemCount(); ++row) {
    if (IsRowSelected(row)) return true;
  }
  return false;
}

// Each chosen file is opened once to learn its page count. A file that fails is reported and
// skipped, and the rest are still added. Cancelling leaves the list and the remembered folder as
// they were.
void CPdfToolsMerge::OnAddFiles() {
  std::vector<std::u16string> paths;
  std::u16string folder = m_inputFolder ? *m_inputFolder : std::u16string();
  if (!GetPdfToolsUiHooks().selectFilesToOpen(this, true, folder, paths) || paths.empty()) return;
  for (const std::u16string& path : paths) {
    int pages = 0;
    {
      // The inner block ends the life of the document before the row is added. The failure message
      // has to be made inside it, because the error code is read from this very object.
      PDFDocument document;
      document.SetPasswordCallback(RequestPasswordOnUiThread, nullptr);
      if (!document.Open(path.c_str(), this)) {
        ShowMessage(OpenFailureMessage(document, path));
        continue;
      }
      pages = document.GetPageCount();
    }
    // The password that opened the file serves the preview and the run: it is not asked again.
    CommitDocumentPassword(path.c_str());
    // The key is the path, so a file added twice has two rows but one count. Removing a row leaves
    // the entry in place.
    m_pageCounts[path] = pages;
    m_syncEnabled = false;
    // A file of 12 pages starts with the range "1-12". The longest text an int can give has 12
    // characters, so the cut at 20 loses no digits.
    m_fileList->AddFile(m_fileList->GetItemCount(), ToWx(path), wxString::Format("1-%d", pages).Left(20));
    m_syncEnabled = true;
  }
  m_fileList->SizeColumns();
  if (m_inputFolder) *m_inputFolder = PathBuffer(paths.front()).RemoveFileSpec().ToWString();
}

// The password message only when a password was the reason; an empty file, one that is no PDF and
// a damaged one say so, with its name.
std::u16string CPdfToolsMerge::OpenFailureMessage(const PDFDocument& document, const std::u16string& path) {
  const std::u16string cannot = u"Cannot open file \"" + std::u16string(PathBuffer(path).FileName()) + u"\"";
  switch (document.GetLastErrorCode()) {
    case kPDErrNeedPassword:
    case kPDErrBadPassword: return LoadMessage(61);
    case kPDErrEmptyFile: return cannot + u": the file is empty.";
    case kPDErrNotPDF: return cannot + u": it is not a PDF document.";
    case kPDErrBadFile: return cannot + u": it is damaged and could not be repaired.";
    default: return cannot + u".";
  }
}

void CPdfToolsMerge::OnRemoveFiles() {
  // Going from the bottom up keeps the row numbers still to be visited valid. With rows 1 and 3
  // selected, deleting 1 first would turn 3 into 2.
  for (int row = m_fileList->GetItemCount() - 1; row >= 0; --row) {
    if (!IsRowSelected(row)) continue;
    m_syncEnabled = false;
    m_fileList->DeleteItem(row);
    m_syncEnabled = true;
  }
  // The mark is a row number, not a file, so after a deletion it stands for whatever row is now at
  // that place. Past the end it becomes -1: a mark of 4 is dropped when only three rows remain.
  if (m_selectionMark >= m_fileList->GetItemCount()) m_selectionMark = -1;
  m_fileList->SizeColumns();
  UpdateMergeControls();
}

// Deletes the row and inserts it again with its path, range and tick; the destination is its final
// index. Its selection is not carried over, which is why the move methods shift the unselected
// neighbour and leave the selected rows alone. Moving row 0 to row 2 turns A B C into B C A, and a
// mark on B goes from 1 to 0.
void CPdfToolsMerge::MoveRow(int from, int to) {
  wxString path, range;
  m_fileList->GetFileAndRange(from, path, range);
  bool ticked = m_fileList->IsRowTicked(from);
  m_fileList->DeleteItem(from);
  m_fileList->AddFile(to, path, range);
  m_fileList->TickRow(to, ticked);
  // The selection mark stays on its file, so the preview keeps showing the row the user chose.
  if (m_selectionMark == from) m_selectionMark = to;
  else if (from < m_selectionMark && m_selectionMark <= to) --m_selectionMark;
  else if (to <= m_selectionMark && m_selectionMark < from) ++m_selectionMark;
}

void CPdfToolsMerge::OnMoveUp() {
  int count = m_fileList->GetItemCount();
  if (count == 0 || IsRowSelected(0)) return;
  m_moving = true;
  // Works upwards, one block of selected rows at a time: i is the end of the block and j the
  // unselected row above it. With B and C selected in A B C D, i is 2 and j is 0, and moving A to
  // row 2 gives B C A D. Going on at j - 1 skips the block just moved, which would otherwise move
  // twice.
  for (int i = count - 1; i >= 1;) {
    if (!IsRowSelected(i)) {
      --i;
      continue;
    }
    int j = i - 1;
    while (j >= 0 && IsRowSelected(j)) --j;
    if (j < 0) break;
    MoveRow(j, i);  // the neighbour above goes just below the block
    i = j - 1;
  }
  m_moving = false;
  UpdateMergeControls();
}

void CPdfToolsMerge::OnMoveDown() {
  int count = m_fileList->GetItemCount();
  if (count == 0 || IsRowSelected(count - 1)) return;
  m_moving = true;
  // The mirror image of OnMoveUp, working downwards. With B and C selected in A B C D, i is 1 and
  // j is 3, and moving D to row 1 gives A D B C.
  for (int i = 0; i < count - 1;) {
    if (!IsRowSelected(i)) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < count && IsRowSelected(j)) ++j;
    if (j >= count) break;
    MoveRow(j, i);  // the neighbour below goes just above the block
    i = j + 1;
  }
  m_moving = false;
  UpdateMergeControls();
}

void CPdfToolsMerge::OnListItemChanged(int row) {
  if (!m_moving) m_selectionMark = row;
  UpdateMergeControls();
}

void CPdfToolsMerge::UpdateMergeControls() {
  // Events may arrive while a row is only half added or removed, or before the list exists; both
  // cases are left alone here.
  if (!m_syncEnabled || !m_fileList) return;
  int count = m_fileList->GetItemCount();
  bool selected = AnyRowSelected();
  EnableIds({IDC_MERGE_REMOVE}, selected);
  // The move buttons follow the same conditions under which OnMoveUp and OnMoveDown do nothing. In
  // an empty list nothing is selected, so rows 0 and -1 are not queried.
  EnableIds({IDC_MERGE_UP}, selected && !IsRowSelected(0));
  EnableIds({IDC_MERGE_DOWN}, selected && !IsRowSelected(count - 1));

  wxString path;
  if (m_selectionMark >= 0 && m_selectionMark < count) {
    wxString range;
    m_fileList->GetFileAndRange(m_selectionMark, path, range);
  }
  PdfLibPreviewCtrlWrapper* preview = GetPreview(0);
  if (IsExistingPdfFile(FromWx(path).c_str())) {
    // This method runs on every tick and selection change, so a document already on show is not
    // loaded again.
    if (!preview->IsShowing(path)) {
      preview->LoadDocument(path);
      UpdatePreviewLabels();
    }
  } else if (!preview->IsShowingPlaceholder()) {
    preview->ShowPlaceholder();
    UpdatePreviewLabels();
  }
}

void CPdfToolsMerge::OnOK() {
  // An edit still open in the list is ended before the rows are read.
  m_fileList->EndEdit(true);
  std::vector<std::u16string> files, ranges;
  // Keeps the list row of each ticked file, since unticked rows make the indexes differ. With rows
  // 0 and 2 ticked, files[1] comes from row 2.
  std::vector<int> rows;
  for (int row = 0; row < m_fileList->GetItemCount(); ++row) {
    if (!m_fileList->IsRowTicked(row)) continue;
    wxString path, range;
    m_fileList->GetFileAndRange(row, path, range);
    files.push_back(FromWx(path));
    ranges.push_back(FromWx(range));
    rows.push_back(row);
  }
  // Only ticked rows are merged: fewer than two would give no merge at all.
  if (m_fileList->GetItemCount() < 2 || files.size() < 2) return ShowMessage(LoadMessage(358));
  // A range that does not parse, selects no page or lies beyond its document would be dropped
  // from the merge without a word.
  for (size_t i = 0; i < files.size(); ++i) {
    auto pages = m_pageCounts.find(files[i]);
    if (!IsRangeWithin(ranges[i], pages == m_pageCounts.end() ? -1 : pages->second)) {
      // Leaves the offending row as the only selected one, so that the error points at it.
      for (int row = 0; row < m_fileList->GetItemCount(); ++row) {
        m_fileList->SetItemState(row, row == rows[i] ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
      }
      m_fileList->EnsureVisible(rows[i]);
      return ShowFieldError(IDC_MERGE_LIST, LoadMessage(65));
    }
  }
  // The job record is written only after every range has passed, so a refused attempt leaves its
  // earlier lists unchanged.
  m_mergeFiles = files;
  m_mergeRanges = ranges;
  ChooseOutputFile(u"", m_mergeFiles, m_outputFile);
}
