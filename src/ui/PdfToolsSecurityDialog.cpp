/*
 * Implements the three security dialogs on one base class, which shows an open-password group, a
 * permissions group or both. All input goes into the job record behind m_job, while the
 * confirmation texts stay in the dialog. A change of level or of a password box runs
 * UpdateSecurityControls, which keeps the level and the boxes consistent: a ticked box needs a
 * level, and no level means no ticked box. OnOK then checks passwords, level, restrictions and
 * input file in that order before an output file is chosen.
 */
#include "PdfToolsSecurityDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfToolsUiHooks.h"

namespace {

const char16_t kMismatch[] =
    u"The passwords you typed do not match. Please retype the new password in both boxes.";
const char16_t kRestrictionsNeedPassword[] =
    u"The actions ticked under \"Disallow these actions in the PDF document:\" are only forbidden "
    u"with a permissions password. Tick that box and enter a password, or untick the actions.";

// The order has to match the labels in BuildBody, which are paired with these IDs by index.
const int kRestrictionIds[] = {IDC_NO_PRINTING, IDC_NO_MODIFY,     IDC_NO_COPYING,
                               IDC_NO_COMMENTING, IDC_NO_FORM_FILL, IDC_NO_ASSEMBLY};

}  // namespace

// The concrete dialog is also its own job record, so it passes itself as the job. That base is
// constructed after the dialog base, whose constructor may therefore only keep the reference and
// not read through it. The two flags choose the open-password group and the permissions group, in
// that order.
CPdfToolsPasswords::CPdfToolsPasswords()
    : CPdfToolsSecurityDialog({"Set Password", "Set Password", "Set a password on a PDF document.", 96,
                               "Set Password"},
                              *this, true, true) {}

CPdfToolsPermissions::CPdfToolsPermissions()
    : CPdfToolsSecurityDialog({"Set Permissions", "Set Permissions", "Set permissions for a PDF document.",
                               1003, "Set Permissions"},
                              *this, false, true) {}

CPdfToolsEncrypt::CPdfToolsEncrypt()
    : CPdfToolsSecurityDialog({"Encrypt PDF", "Encrypt PDF", "Encrypt a PDF document.", 342, "Encrypt PDF"},
                              *this, true, false) {}

// The labels get IDs of their own because UpdateSecurityControls enables and disables them
// together with the edit fields.
wxSizer* CPdfToolsSecurityDialog::MakePasswordRows(wxWindow* parent, int labelId, int editId,
                                                   int confirmLabelId, int confirmId) {
  auto* grid = new wxFlexGridSizer(2, 2, 6, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(parent, labelId, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxTextCtrl(parent, editId, wxEmptyString, wxDefaultPosition, wxSize(220, -1),
                           wxTE_PASSWORD),
            1, wxEXPAND);
  grid->Add(new wxStaticText(parent, confirmLabelId, "Confirm Password:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxTextCtrl(parent, confirmId, wxEmptyString, wxDefaultPosition, wxSize(220, -1),
                           wxTE_PASSWORD),
            1, wxEXPAND);
  return grid;
}

wxSizer* CPdfToolsSecurityDialog::BuildBody() {
  auto* body = new wxBoxSizer(wxVERTICAL);

  body->Add(MakeInputGroup(), 0, wxEXPAND | wxBOTTOM, 8);

  auto* level = new wxBoxSizer(wxHORIZONTAL);
  level->Add(new wxStaticText(this, wxID_ANY, "Encryption Level:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  level->Add(new wxChoice(this, IDC_ENCRYPTION_LEVEL), 1, wxALIGN_CENTER_VERTICAL);
  body->Add(level, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);

  // A group that the dialog does not have is not created at all, so the code that exchanges its
  // controls has to test the same flag.
  if (m_hasOpenGroup) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Open password");
    wxWindow* parent = group->GetStaticBox();
    group->Add(new wxCheckBox(parent, IDC_OPEN_PASSWORD_CHECK, "Require a password to open the document"),
               0, wxALL, 6);
    group->Add(MakePasswordRows(parent, IDC_OPEN_PASSWORD_LABEL, IDC_OPEN_PASSWORD,
                                IDC_OPEN_CONFIRM_LABEL, IDC_OPEN_CONFIRM),
               0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    body->Add(group, 0, wxEXPAND | wxBOTTOM, 8);
  }
  if (m_hasPermissionsGroup) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Permissions");
    wxWindow* parent = group->GetStaticBox();
    group->Add(new wxCheckBox(parent, IDC_PERMISSIONS_CHECK, "Disallow these actions in the PDF document:"),
               0, wxALL, 6);
    auto* actions = new wxFlexGridSizer(3, 2, 4, 16);
    const char* labels[] = {"Printing", "Modify document", "Content copying or extraction",
                            "Commenting", "Form field fill-in or signing", "Document assembly"};
    // The grid fills row by row with two boxes to a row, so "Printing" and "Modify document" share
    // the first one.
    for (int i = 0; i < 6; ++i) actions->Add(new wxCheckBox(parent, kRestrictionIds[i], labels[i]));
    group->Add(actions, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    group->Add(new wxStaticText(parent, wxID_ANY,
                                "A password will be required to change these permission settings:"),
               0, wxLEFT | wxRIGHT | wxTOP, 6);
    group->Add(MakePasswordRows(parent, IDC_PERMISSIONS_PASSWORD_LABEL, IDC_PERMISSIONS_PASSWORD,
                                IDC_PERMISSIONS_CONFIRM_LABEL, IDC_PERMISSIONS_CONFIRM),
               0, wxEXPAND | wxALL, 6);
    body->Add(group, 0, wxEXPAND);
  }

  // Only the level and the two password boxes influence other controls. Restrictions and password
  // texts need no handler here; they are picked up by the next read.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateSecurityControls(); }, IDC_ENCRYPTION_LEVEL);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateSecurityControls(); }, IDC_OPEN_PASSWORD_CHECK);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateSecurityControls(); }, IDC_PERMISSIONS_CHECK);
  return body;
}

void CPdfToolsSecurityDialog::OnInitDialog() {
  // The entries must exist before one can be selected, so the list is filled before the level is
  // written. The index of an entry is the level itself, with 0 as "None"; changing the order would
  // change the meaning of m_encryptionLevel.
  if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(IDC_ENCRYPTION_LEVEL))) {
    for (unsigned id : {371u, 379u, 380u, 381u}) combo->Append(ToWx(LoadMessage(id)));
  }
  WriteCombo(IDC_ENCRYPTION_LEVEL, m_job.m_encryptionLevel);
  CPdfToolsBaseDialog::OnInitDialog();
  // Level 1 is what the first ticked password box brings in. If the dialog starts with another
  // level in force, the update that follows replaces this value.
  m_lastLevel = 1;
  UpdateSecurityControls();
}

// There are no number fields that could fail to parse, so the result is always true and the flag
// is not needed. Fields of a missing group keep the values they have in the record.
bool CPdfToolsSecurityDialog::ExchangeFromControls(bool) {
  ReadText(IDC_INPUT_EDIT, m_job.m_inputFile);
  ReadCombo(IDC_ENCRYPTION_LEVEL, m_job.m_encryptionLevel);
  if (m_hasOpenGroup) {
    ReadCheck(IDC_OPEN_PASSWORD_CHECK, m_job.m_requireOpenPassword);
    ReadText(IDC_OPEN_PASSWORD, m_job.m_openPassword);
    ReadText(IDC_OPEN_CONFIRM, m_openPasswordConfirm);
  }
  if (m_hasPermissionsGroup) {
    ReadCheck(IDC_PERMISSIONS_CHECK, m_job.m_requirePermissionsPassword);
    ReadCheck(IDC_NO_PRINTING, m_job.m_noPrinting);
    ReadCheck(IDC_NO_MODIFY, m_job.m_noModify);
    ReadCheck(IDC_NO_COPYING, m_job.m_noCopying);
    ReadCheck(IDC_NO_COMMENTING, m_job.m_noCommenting);
    ReadCheck(IDC_NO_FORM_FILL, m_job.m_noFormFill);
    ReadCheck(IDC_NO_ASSEMBLY, m_job.m_noAssembly);
    ReadText(IDC_PERMISSIONS_PASSWORD, m_job.m_permissionsPassword);
    ReadText(IDC_PERMISSIONS_CONFIRM, m_permissionsPasswordConfirm);
  }
  return true;
}

// Writes the same fields that ExchangeFromControls reads, under the same group flags; a new field
// has to be added to both, or an update would lose or ignore it.
void CPdfToolsSecurityDialog::ExchangeToControls() {
  WriteText(IDC_INPUT_EDIT, m_job.m_inputFile);
  WriteCombo(IDC_ENCRYPTION_LEVEL, m_job.m_encryptionLevel);
  if (m_hasOpenGroup) {
    WriteCheck(IDC_OPEN_PASSWORD_CHECK, m_job.m_requireOpenPassword);
    WriteText(IDC_OPEN_PASSWORD, m_job.m_openPassword);
    WriteText(IDC_OPEN_CONFIRM, m_openPasswordConfirm);
  }
  if (m_hasPermissionsGroup) {
    WriteCheck(IDC_PERMISSIONS_CHECK, m_job.m_requirePermissionsPassword);
    WriteCheck(IDC_NO_PRINTING, m_job.m_noPrinting);
    WriteCheck(IDC_NO_MODIFY, m_job.m_noModify);
    WriteCheck(IDC_NO_COPYING, m_job.m_noCopying);
    WriteCheck(IDC_NO_COMMENTING, m_job.m_noCommenting);
    WriteCheck(IDC_NO_FORM_FILL, m_job.m_noFormFill);
    WriteCheck(IDC_NO_ASSEMBLY, m_job.m_noAssembly);
    WriteText(IDC_PERMISSIONS_PASSWORD, m_job.m_permissionsPassword);
    WriteText(IDC_PERMISSIONS_CONFIRM, m_permissionsPasswordConfirm);
  }
}

// Looks at the job record, not at the controls, so the answer is as old as the last exchange.
// UpdateSecurityControls uses this to compare the state before and after a read.
bool CPdfToolsSecurityDialog::AnyPasswordBoxTicked() const {
  return (m_hasOpenGroup && m_job.m_requireOpenPassword) || (m_hasPermissionsGroup && m_job.m_requirePermissionsPassword);
}

// Does not test whether the dialog has a permissions group; the caller does that first.
bool CPdfToolsSecurityDialog::AnyRestrictionTicked() const {
  return m_job.m_noPrinting || m_job.m_noModify || m_job.m_noCopying || m_job.m_noCommenting || m_job.m_noFormFill || m_job.m_noAssembly;
}

void CPdfToolsSecurityDialog::UpdateSecurityControls() {
  // Has to be taken before the read, which overwrites the old state of the boxes.
  bool wasTicked = AnyPasswordBoxTicked();
  ExchangeFromControls(false);
  bool ticked = AnyPasswordBoxTicked();
  // Only a change between no box and at least one box touches the level. With level 3 in force,
  // unticking the last box gives level 0, and ticking one again brings back 3 from m_lastLevel.
  // Ticking a second box changes nothing here.
  if (ticked != wasTicked) {
    if (ticked && m_job.m_encryptionLevel == 0) m_job.m_encryptionLevel = m_lastLevel;
    if (!ticked) m_job.m_encryptionLevel = 0;
  }
  // Choosing "None" turns the passwords off.
  if (m_job.m_encryptionLevel == 0 && ticked) {
    m_job.m_requireOpenPassword = 0;
    m_job.m_requirePermissionsPassword = 0;
  }
  // The enabled states are worked out after the corrections above, so choosing "None" also
  // disables the password fields.
  bool open = m_hasOpenGroup && m_job.m_requireOpenPassword;
  EnableIds({IDC_OPEN_PASSWORD_LABEL, IDC_OPEN_CONFIRM_LABEL, IDC_OPEN_PASSWORD, IDC_OPEN_CONFIRM}, open);
  bool permissions = m_hasPermissionsGroup && m_job.m_requirePermissionsPassword;
  EnableIds({IDC_PERMISSIONS_PASSWORD_LABEL, IDC_PERMISSIONS_CONFIRM_LABEL, IDC_PERMISSIONS_PASSWORD,
             IDC_PERMISSIONS_CONFIRM, IDC_NO_PRINTING, IDC_NO_MODIFY, IDC_NO_COPYING, IDC_NO_COMMENTING,
             IDC_NO_FORM_FILL, IDC_NO_ASSEMBLY},
            permissions);
  // Level 0 is not remembered, otherwise ticking a box could not restore a real level.
  if (m_job.m_encryptionLevel != 0) m_lastLevel = m_job.m_encryptionLevel;
  ExchangeToControls();
}

void CPdfToolsSecurityDialog::OnOK() {
  ExchangeFromControls(true);
  bool open = m_hasOpenGroup && m_job.m_requireOpenPassword;
  bool permissions = m_hasPermissionsGroup && m_job.m_requirePermissionsPassword;
  // Comparing comes before the test for an empty password. Two empty fields match and get the
  // message below, while one filled and one empty field count as a mismatch. A box that is not
  // ticked leaves its texts unchecked.
  if (open && m_job.m_openPassword != m_openPasswordConfirm) return ShowFieldError(IDC_OPEN_PASSWORD, kMismatch);
  if (permissions && m_job.m_permissionsPassword != m_permissionsPasswordConfirm) {
    return ShowFieldError(IDC_PERMISSIONS_PASSWORD, kMismatch);
  }
  if (open && m_job.m_openPassword.empty()) return ShowFieldError(IDC_OPEN_PASSWORD, LoadMessage(67));
  if (permissions && m_job.m_permissionsPassword.empty()) {
    return ShowFieldError(IDC_PERMISSIONS_PASSWORD, LoadMessage(69));
  }
  // A level without a password, or restrictions without the permissions password, would give a
  // file that anybody opens with full rights.
  if (m_job.m_encryptionLevel > 0 && !open && !permissions) {
    // The message names only the boxes that this dialog really shows.
    std::u16string boxes = m_hasOpenGroup && m_hasPermissionsGroup
        ? u"\"Require a password to open the document\" or \"Disallow these actions in the PDF document:\""
        : m_hasOpenGroup ? u"\"Require a password to open the document\""
                         : u"\"Disallow these actions in the PDF document:\"";
    return ShowFieldError(IDC_ENCRYPTION_LEVEL,
                          u"An encryption level protects the document only together with a password. Tick " +
                              boxes + u" and enter a password, or choose the encryption level \"None\".");
  }
  // Restrictions can still be ticked in the record after the permissions box was unticked, because
  // unticking it disables them without clearing them.
  if (m_hasPermissionsGroup && !permissions && AnyRestrictionTicked()) {
    return ShowFieldError(IDC_PERMISSIONS_CHECK, kRestrictionsNeedPassword);
  }
  if (!IsExistingPdfFile(m_job.m_inputFile.c_str())) return ShowFieldError(IDC_INPUT_EDIT, LoadMessage(63));
  // The proposed name is the input name without its extension plus a suffix: report.pdf gives
  // report-password.pdf. The three dialogs share this suffix.
  ChooseOutputFile(PathBuffer(m_job.m_inputFile).RemoveExtension().ToWString() + u"-password.pdf", {m_job.m_inputFile}, m_job.m_outputFile);
}
