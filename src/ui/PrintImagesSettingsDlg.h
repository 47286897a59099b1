#pragma once
// Asks whether the chosen pictures go into one PDF, each picture a page of it. A non-zero
// m_mergeImages after OK means yes.
#include <wx/dialog.h>

class PrintImagesSettingsDlg : public wxDialog {
 public:
  static constexpr int IDD = 1004;
  static constexpr int IDC_MERGE_IMAGES = 3007;

  explicit PrintImagesSettingsDlg(wxWindow* parent = nullptr);

  // The check box's state both ways: 0 unticked, 1 ticked (2, "indeterminate", shows ticked on a
  // two-state box); a stored value outside 0..2 shows unticked.
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  int m_mergeImages = 0;
};
