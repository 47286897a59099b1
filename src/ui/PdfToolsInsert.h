#pragma once
// Insert: pages of a source document placed into a target document at the beginning, at the end
// or after a page; the result goes to a new file.
#include <string>

#include "PdfToolsBaseDialog.h"

constexpr int IDC_INSERT_ALL_PAGES = 112;
constexpr int IDC_INSERT_FROM_PAGE = 121;
constexpr int IDC_INSERT_FROM = 291;
constexpr int IDC_INSERT_FROM_SPIN = 139;
constexpr int IDC_INSERT_TO = 292;
constexpr int IDC_INSERT_TO_SPIN = 143;
constexpr int IDC_TARGET_EDIT = 211;
constexpr int IDC_TARGET_BROWSE = 212;
constexpr int IDC_INSERT_AT_BEGINNING = 125;
constexpr int IDC_INSERT_AT_END = 134;
constexpr int IDC_INSERT_AFTER = 213;
constexpr int IDC_INSERT_AFTER_PAGE = 137;
constexpr int IDC_INSERT_AFTER_SPIN = 148;
constexpr int IDC_KEEP_ORIGINAL = 265;

class CPdfToolsInsert : public CPdfToolsBaseDialog {
 public:
  CPdfToolsInsert();

  // Read by the task.
  std::u16string m_sourceFile;  // the document whose pages are inserted
  std::u16string m_targetFile;  // the document that receives them
  int m_pageMode = -1;          // 0 all pages, 1 from m_fromPage to m_toPage
  int m_position = -1;          // 0 at the beginning, 1 at the end, 2 after m_afterPage
  int m_keepOriginal = 0;
  unsigned m_afterPage = 0;
  unsigned m_fromPage = 0;
  unsigned m_toPage = 0;
  std::u16string m_outputFile;
  bool m_initialised = false;

  void UpdateInsertControls();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
