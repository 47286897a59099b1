#pragma once
// Merge: a list of PDF files, each with a page-range text and a tick, into one new document.
#include <map>
#include <string>
#include <vector>

#include "CMergeFilesListCtrl.h"
#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

constexpr int IDC_MERGE_LIST = 268;
constexpr int IDC_MERGE_ADD = 280;
constexpr int IDC_MERGE_REMOVE = 273;
constexpr int IDC_MERGE_UP = 276;
constexpr int IDC_MERGE_DOWN = 279;

class PDFDocument;

// The fields the run reads are those of its job record.
class CPdfToolsMerge : public CPdfToolsBaseDialog, public PdfToolsMergeJob {
 public:
  CPdfToolsMerge();

  CMergeFilesListCtrl* m_fileList = nullptr;  // the window; null before it exists
  bool m_syncEnabled = true;
  bool m_moving = false;

  void OnAddFiles();
  void OnRemoveFiles();
  void OnMoveUp();
  void OnMoveDown();
  void OnListItemChanged(int row);
  void UpdateMergeControls();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;

 private:
  static std::u16string OpenFailureMessage(const PDFDocument& document, const std::u16string& path);
  void MoveRow(int from, int to);
  bool IsRowSelected(int row) const;
  bool AnyRowSelected() const;

  int m_selectionMark = -1;
  std::map<std::u16string, int> m_pageCounts;  // pages of each added file, for range checks
};
