#pragma once
// A dialog without frame or caption. Its top part acts as the caption: the user drags the window
// there, and a right-click there opens the window's menu (the "system menu").
#include <wx/dialog.h>
#include <wx/menu.h>

#include <memory>

// Commands of the window menu.
enum : int {
  kSysCommandMinimize = wxID_ICONIZE_FRAME,
  kSysCommandClose = wxID_CLOSE_FRAME,
};

class BorderlessDialog : public wxDialog {
 public:
  BorderlessDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString);
  ~BorderlessDialog() override;

  // Client points above y act as caption (all points while it is -1).
  void SetDragLimit(int y) { m_dragLimit = y; }
  // Right-clicks in the caption at or below y do not open the window menu (-1: none is below).
  void SetMenuLimit(int y) { m_menuLimit = y; }
  int GetDragLimit() const { return m_dragLimit; }
  int GetMenuLimit() const { return m_menuLimit; }

  bool IsCaptionPoint(const wxPoint& client) const;
  bool IsDragging() const { return m_dragging; }

  // The window menu; a dialog may append its own commands, which reach OnSysCommand.
  wxMenu& GetSystemMenu() { return *m_systemMenu; }

  // Initialises the dialog (OnInitDialog) before it is first shown.
  bool Show(bool show = true) override;

  // Called once, when the dialog is first initialised (shown); overrides call the base last.
  virtual bool OnInitDialog();
  // A command of the window menu: minimise and close act as on a framed window.
  virtual void OnSysCommand(int command);

 private:
  void OnInitDialogEvent(wxInitDialogEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void EndDrag();

  int m_dragLimit = -1;
  int m_menuLimit = -1;
  bool m_initialised = false;
  bool m_dragging = false;
  wxPoint m_dragOffset;  // pointer's screen position minus the window's, while dragging
  std::unique_ptr<wxMenu> m_systemMenu;

  wxDECLARE_EVENT_TABLE();
};
