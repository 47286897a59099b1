#pragma once
// The common part of the three security dialogs (passwords, permissions, encrypt): input file,
// encryption level, the open-password group and/or the permissions group.
#include <string>

#include "PdfToolsBaseDialog.h"
#include "PdfToolsJobs.h"

constexpr int IDC_ENCRYPTION_LEVEL = 294;
constexpr int IDC_OPEN_PASSWORD_CHECK = 116;
constexpr int IDC_OPEN_PASSWORD_LABEL = 295;
constexpr int IDC_OPEN_PASSWORD = 105;
constexpr int IDC_OPEN_CONFIRM_LABEL = 296;
constexpr int IDC_OPEN_CONFIRM = 107;
constexpr int IDC_PERMISSIONS_CHECK = 117;
constexpr int IDC_NO_PRINTING = 234;
constexpr int IDC_NO_MODIFY = 267;
constexpr int IDC_NO_COPYING = 145;
constexpr int IDC_NO_COMMENTING = 150;
constexpr int IDC_NO_FORM_FILL = 154;
constexpr int IDC_NO_ASSEMBLY = 158;
constexpr int IDC_PERMISSIONS_PASSWORD_LABEL = 297;
constexpr int IDC_PERMISSIONS_PASSWORD = 111;
constexpr int IDC_PERMISSIONS_CONFIRM_LABEL = 298;
constexpr int IDC_PERMISSIONS_CONFIRM = 120;

class CPdfToolsSecurityDialog : public CPdfToolsBaseDialog {
 public:
  // The fields the run reads: the job record of the concrete dialog.
  PdfToolsSecurityJob& m_job;
  std::u16string m_openPasswordConfirm;
  std::u16string m_permissionsPasswordConfirm;
  int m_lastLevel = 0;  // the last level other than none that was in force

  // Runs when the level or a password box changes.
  void UpdateSecurityControls();
  void OnOK() override;

 protected:
  CPdfToolsSecurityDialog(const ToolInfo& info, PdfToolsSecurityJob& job, bool openGroup, bool permissionsGroup)
      : CPdfToolsBaseDialog(info), m_job(job), m_hasOpenGroup(openGroup), m_hasPermissionsGroup(permissionsGroup) {}

  wxSizer* BuildBody() override;
  void OnInitDialog() override;
  bool ExchangeFromControls(bool complain) override;
  void ExchangeToControls() override;

 private:
  bool AnyPasswordBoxTicked() const;
  bool AnyRestrictionTicked() const;
  wxSizer* MakePasswordRows(wxWindow* parent, int labelId, int editId, int confirmLabelId, int confirmId);

  bool m_hasOpenGroup;
  bool m_hasPermissionsGroup;
};

// Sets an open password and/or a permissions password with forbidden actions.
class CPdfToolsPasswords : public CPdfToolsSecurityDialog, public PdfToolsPasswordsJob {
 public:
  CPdfToolsPasswords();
};

// Sets a permissions password with forbidden actions only.
class CPdfToolsPermissions : public CPdfToolsSecurityDialog, public PdfToolsPermissionsJob {
 public:
  CPdfToolsPermissions();
};

// Sets an open password only.
class CPdfToolsEncrypt : public CPdfToolsSecurityDialog, public PdfToolsEncryptJob {
 public:
  CPdfToolsEncrypt();
};
