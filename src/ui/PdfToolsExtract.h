#pragma once
// Extract: a page range of one input copied into a new file.
#include <string>

#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

constexpr int IDC_EXTRACT_FROM_TO = 121;
constexpr int IDC_EXTRACT_RANGE = 113;
constexpr int IDC_EXTRACT_FROM = 129;
constexpr int IDC_EXTRACT_FROM_SPIN = 139;
constexpr int IDC_EXTRACT_TO = 131;
constexpr int IDC_EXTRACT_TO_SPIN = 143;
constexpr int IDC_EXTRACT_THIS_PAGE = 289;
constexpr int IDC_EXTRACT_PAGES = 288;

// The fields the run reads are those of its job record.
class CPdfToolsExtract : public CPdfToolsBaseDialog, public PdfToolsExtractJob {
 public:
  CPdfToolsExtract();

  void UpdateExtractControls();
  void OnExtractThisPage();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
