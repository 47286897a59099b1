#pragma once
// Delete: a copy of one input without the chosen pages.
#include <string>

#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

constexpr int IDC_DELETE_PAGES = 288;
constexpr int IDC_DELETE_KEEP_ORIGINAL = 265;

// The fields the run reads are those of its job record.
class CPdfToolsDelete : public CPdfToolsBaseDialog, public PdfToolsDeleteJob {
 public:
  CPdfToolsDelete();

  int m_keepOriginal = 0;

  void OnInputChanged();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
