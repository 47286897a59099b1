/*
 * Gives a frameless dialog the mouse behaviour of a caption. A left press at a caption point notes
 * the pointer's offset and captures the mouse, motion moves the window, and a release or a lost
 * capture ends the drag. A right release there opens the window menu, whose choice goes to
 * OnSysCommand.
 */
#include "BorderlessDialog.h"

#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(BorderlessDialog, wxDialog)
  EVT_INIT_DIALOG(BorderlessDialog::OnInitDialogEvent)
  EVT_LEFT_DOWN(BorderlessDialog::OnLeftDown)
  EVT_LEFT_UP(BorderlessDialog::OnLeftUp)
  EVT_MOTION(BorderlessDialog::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(BorderlessDialog::OnCaptureLost)
  EVT_RIGHT_UP(BorderlessDialog::OnRightUp)
wxEND_EVENT_TABLE()

BorderlessDialog::BorderlessDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_SHAPED | wxCLIP_CHILDREN),
      m_systemMenu(std::make_unique<wxMenu>()) {
  m_systemMenu->Append(kSysCommandMinimize, "Mi&nimize");
  m_systemMenu->AppendSeparator();
  m_systemMenu->Append(kSysCommandClose, "&Close");
}

BorderlessDialog::~BorderlessDialog() {
  // wx requires a window to give up the mouse capture before it is destroyed, even in the middle
  // of a drag.
  if (HasCapture()) ReleaseMouse();
}

bool BorderlessDialog::IsCaptionPoint(const wxPoint& client) const {
  return m_dragLimit == -1 || client.y < m_dragLimit;
}

bool BorderlessDialog::Show(bool show) {
  // InitDialog sends the event that OnInitDialogEvent handles.
  if (show && !m_initialised) InitDialog();
  return wxDialog::Show(show);
}

bool BorderlessDialog::OnInitDialog() {
  TransferDataToWindow();
  return true;
}

void BorderlessDialog::OnSysCommand(int command) {
  if (command == kSysCommandMinimize) Iconize(true);
  else if (command == kSysCommandClose) Close();
}

void BorderlessDialog::OnInitDialogEvent(wxInitDialogEvent&) {
  // wx initialises a dialog each time it is shown; the skin is built once.
  if (m_initialised) return;
  // Set before the call, so that a Show from within OnInitDialog does not initialise again.
  m_initialised = true;
  OnInitDialog();
}

void BorderlessDialog::OnLeftDown(wxMouseEvent& event) {
  if (!IsCaptionPoint(event.GetPosition())) {
    event.Skip();
    return;
  }
  m_dragging = true;
  // With the window at (100, 100), a press at screen (130, 110) keeps (30, 10); a pointer at (200,
  // 150) then moves the window to (170, 140).
  m_dragOffset = ClientToScreen(event.GetPosition()) - GetPosition();
  if (IsShownOnScreen() && !HasCapture()) CaptureMouse();
}

void BorderlessDialog::OnMotion(wxMouseEvent& event) {
  if (!m_dragging || !event.LeftIsDown()) {
    event.Skip();
    return;
  }
  Move(ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void BorderlessDialog::OnLeftUp(wxMouseEvent& event) {
  if (m_dragging) EndDrag();
  else event.Skip();
}

// The capture is already gone here, so ReleaseMouse must not be called.
void BorderlessDialog::OnCaptureLost(wxMouseCaptureLostEvent&) { m_dragging = false; }

void BorderlessDialog::EndDrag() {
  m_dragging = false;
  if (HasCapture()) ReleaseMouse();
}

void BorderlessDialog::OnRightUp(wxMouseEvent& event) {
  const wxPoint client = event.GetPosition();
  if (!IsCaptionPoint(client) || (m_menuLimit != -1 && client.y >= m_menuLimit)) {
    event.Skip();
    return;
  }
  const int command = GetPopupMenuSelectionFromUser(*m_systemMenu, client);
  if (command != wxID_NONE) OnSysCommand(command);
}
