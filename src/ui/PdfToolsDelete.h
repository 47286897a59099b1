#pragma once
// Delete: a copy of one input without the chosen pages.
#include <string>

#include "PdfToolsBaseDialog.h"

constexpr int IDC_DELETE_PAGES = 288;
constexpr int IDC_DELETE_KEEP_ORIGINAL = 265;

class CPdfToolsDelete : public CPdfToolsBaseDialog {
 public:
  CPdfToolsDelete();

  // Read by the task.
  std::u16string m_inputFile;
  int m_keepOriginal = 0;
  std::u16string m_pageRanges;  // the pages to remove
  std::u16string m_outputFile;

  void OnInputChanged();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
