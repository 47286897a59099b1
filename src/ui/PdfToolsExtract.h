#pragma once
// Extract: a page range of one input copied into a new file.
#include <string>

#include "PdfToolsBaseDialog.h"

constexpr int IDC_EXTRACT_FROM_TO = 121;
constexpr int IDC_EXTRACT_RANGE = 113;
constexpr int IDC_EXTRACT_FROM = 129;
constexpr int IDC_EXTRACT_FROM_SPIN = 139;
constexpr int IDC_EXTRACT_TO = 131;
constexpr int IDC_EXTRACT_TO_SPIN = 143;
constexpr int IDC_EXTRACT_THIS_PAGE = 289;
constexpr int IDC_EXTRACT_PAGES = 288;

class CPdfToolsExtract : public CPdfToolsBaseDialog {
 public:
  CPdfToolsExtract();

  // Read by the task.
  std::u16string m_inputFile;
  int m_rangeMode = -1;  // 0 from m_fromPage to m_toPage, 1 the range text
  std::u16string m_pageRanges;
  unsigned m_fromPage = 0;
  unsigned m_toPage = 0;
  std::u16string m_outputFile;

  void UpdateExtractControls();
  void OnExtractThisPage();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
