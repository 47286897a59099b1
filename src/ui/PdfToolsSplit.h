#pragma once
// Split: one input cut into several files (page ranges, files of N pages, odd or even pages),
// written into the input's folder or a chosen one; the task names the files.
#include <string>

#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

constexpr int IDC_SPLIT_RANGES = 108;
constexpr int IDC_SPLIT_EVERY = 114;
constexpr int IDC_SPLIT_ODD = 122;
constexpr int IDC_SPLIT_EVEN = 126;
constexpr int IDC_SPLIT_BOOKMARKS = 128;
constexpr int IDC_SPLIT_BOOKMARK_LEVEL = 141;
constexpr int IDC_SPLIT_BOOKMARK_SPIN = 148;
constexpr int IDC_PAGES_EDIT = 288;
constexpr int IDC_PAGES_PER_FILE = 290;
constexpr int IDC_PAGES_PER_FILE_SPIN = 293;
constexpr int IDC_SAME_FOLDER = 266;
constexpr int IDC_FOLDER_EDIT = 211;
constexpr int IDC_FOLDER_BROWSE = 212;

// The fields the run reads (and m_splitFiles, which it writes) are those of its job record.
class CPdfToolsSplit : public CPdfToolsBaseDialog, public PdfToolsSplitJob {
 public:
  CPdfToolsSplit();

  void UpdateSplitControls();
  void OnBrowseFolder();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
