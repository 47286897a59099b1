#pragma once
// Insert: pages of a source document placed into a target document at the beginning, at the end
// or after a page; the result goes to a new file.
#include <string>

#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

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

// The fields the run reads are those of its job record.
class CPdfToolsInsert : public CPdfToolsBaseDialog, public PdfToolsInsertJob {
 public:
  CPdfToolsInsert();

  int m_keepOriginal = 0;
  bool m_initialised = false;

  void UpdateInsertControls();
  void OnOK() override;

 protected:
  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;
};
