#pragma once
// A push button that knows whether the pointer is over it. It draws itself (DrawItem), so that the
// skinned buttons derived from it can paint their pictures, and sends wxEVT_BUTTON when clicked.
#include <wx/control.h>

class CHoverButton : public wxControl {
 public:
  // State bits handed to DrawItem.
  enum : int { kStateSelected = 1, kStateDisabled = 2, kStateFocus = 4 };

  CHoverButton() = default;
  CHoverButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  bool IsHover() const { return m_hover; }
  // Whether a client point counts as over the button.
  virtual bool IsHoverPoint(int x, int y) const { return true; }
  // The button is held down with the pointer over it.
  bool IsSelected() const { return m_pressed && m_pointerInside; }

 protected:
  // Paints the face; the base draws a plain push button with the label.
  virtual void DrawItem(wxDC& dc, const wxRect& rect, int state);
  bool AcceptsFocus() const override { return false; }
  wxSize DoGetBestSize() const override;

  void OnMouseMove(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);
  // Disabling or enabling ends the hover look: the pointer may have gone meanwhile.
  void DoEnable(bool enable) override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnIdle(wxIdleEvent& event);
  bool PointerIsOver() const;
  void CancelHover();

  bool m_hover = false;
  bool m_tracking = false;  // the pointer is known to be inside; its leaving is reported
  bool m_pressed = false;
  bool m_pointerInside = false;

  wxDECLARE_EVENT_TABLE();
};
