#pragma once
// The common part of the three security dialogs (passwords, permissions, encrypt): input file,
// encryption level, the open-password group and/or the permissions group.
#include <string>

#include "PdfToolsBaseDialog.h"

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
  // Read by the task (each dialog uses the ones its groups show).
  std::u16string m_inputFile;
  int m_noCommenting = 0;
  int m_noCopying = 0;
  int m_noAssembly = 0;
  int m_noModify = 0;
  int m_noPrinting = 0;
  int m_requireOpenPassword = 0;
  int m_requirePermissionsPassword = 0;
  int m_noFormFill = 0;
  std::u16string m_openPassword;
  std::u16string m_permissionsPassword;
  std::u16string m_openPasswordConfirm;
  std::u16string m_permissionsPasswordConfirm;
  int m_encryptionLevel = -1;  // PdfEncryptionLevel: 0 none, 1 RC4 40, 2 RC4 128, 3 AES 128
  std::u16string m_outputFile;
  int m_lastLevel = 0;          // the last level other than none that was in force

  // Runs when the level or a password box changes.
  void UpdateSecurityControls();
  void OnOK() override;

 protected:
  CPdfToolsSecurityDialog(const ToolInfo& info, bool openGroup, bool permissionsGroup)
      : CPdfToolsBaseDialog(info), m_hasOpenGroup(openGroup), m_hasPermissionsGroup(permissionsGroup) {}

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
class CPdfToolsPasswords : public CPdfToolsSecurityDialog {
 public:
  CPdfToolsPasswords();
};

// Sets a permissions password with forbidden actions only.
class CPdfToolsPermissions : public CPdfToolsSecurityDialog {
 public:
  CPdfToolsPermissions();
};

// Sets an open password only.
class CPdfToolsEncrypt : public CPdfToolsSecurityDialog {
 public:
  CPdfToolsEncrypt();
};
