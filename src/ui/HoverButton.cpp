/*
 * Turns raw mouse events into a hover look, a pressed look and a click. The handlers keep a few
 * flags and call Refresh when the look changes; OnPaint then translates the flags into state bits
 * for DrawItem, which derived classes can replace. A press captures the mouse, and the click event
 * is sent on release if the pointer is still inside. OnIdle and DoEnable clear a hover that no
 * leave event ended.
 */
#include "HoverButton.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

// The second press of a quick pair arrives as a double click, not as a left down. Sending it to
// OnLeftDown as well makes two fast clicks count as two.
wxBEGIN_EVENT_TABLE(CHoverButton, wxControl)
  EVT_PAINT(CHoverButton::OnPaint)
  EVT_MOTION(CHoverButton::OnMouseMove)
  EVT_LEAVE_WINDOW(CHoverButton::OnMouseLeave)
  EVT_LEFT_DOWN(CHoverButton::OnLeftDown)
  EVT_LEFT_DCLICK(CHoverButton::OnLeftDown)
  EVT_LEFT_UP(CHoverButton::OnLeftUp)
  EVT_MOUSE_CAPTURE_LOST(CHoverButton::OnCaptureLost)
  EVT_IDLE(CHoverButton::OnIdle)
wxEND_EVENT_TABLE()

CHoverButton::CHoverButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size) {
  Create(parent, id, label, pos, size);
}

bool CHoverButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                          const wxSize& size) {
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
  // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops the separate background
  // erase that would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetLabel(label);
  return true;
}

wxSize CHoverButton::DoGetBestSize() const {
  // An empty label is measured as "M", so the button still gets the height of a text line.
  wxSize text = GetTextExtent(GetLabel().empty() ? wxString("M") : GetLabel());
  return wxSize(text.x + 16, text.y + 10);
}

void CHoverButton::DrawItem(wxDC& dc, const wxRect& rect, int state) {
  int flags = 0;
  if (state & kStateSelected) flags |= wxCONTROL_PRESSED;
  if (state & kStateDisabled) flags |= wxCONTROL_DISABLED;
  // Hover has no state bit and is read from the member; an override of DrawItem can use IsHover.
  if (m_hover) flags |= wxCONTROL_CURRENT;
  dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
  dc.Clear();
  wxRendererNative::Get().DrawPushButton(this, dc, rect, flags);
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour((state & kStateDisabled) ? wxSYS_COLOUR_GRAYTEXT
                                                                              : wxSYS_COLOUR_BTNTEXT));
  dc.DrawLabel(GetLabel(), rect, wxALIGN_CENTRE);
}

void CHoverButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  int state = 0;
  if (IsSelected()) state |= kStateSelected;
  if (!IsEnabled()) state |= kStateDisabled;
  if (HasFocus()) state |= kStateFocus;
  DrawItem(dc, wxRect(GetClientSize()), state);
}

void CHoverButton::OnMouseMove(wxMouseEvent& event) {
  event.Skip();
  m_tracking = true;
  const wxPoint p = event.GetPosition();
  const bool inside = wxRect(GetClientSize()).Contains(p);
  if (inside != m_pointerInside) {
    m_pointerInside = inside;
    // Under capture, moves outside the button arrive too. Crossing the edge changes IsSelected
    // only while the button is held, so only then is a repaint needed.
    if (m_pressed) Refresh();
  }
  const bool hover = inside && IsHoverPoint(p.x, p.y);
  if (hover != m_hover) {
    m_hover = hover;
    Refresh();
  }
}

void CHoverButton::OnMouseLeave(wxMouseEvent& event) {
  event.Skip();
  if (m_hover) {
    m_hover = false;
    Refresh();
  }
  m_tracking = false;
  // During a press the capture keeps the moves coming, and OnMouseMove goes on tracking the
  // pointer.
  if (!m_pressed) m_pointerInside = false;
}

void CHoverButton::OnLeftDown(wxMouseEvent& event) {
  if (!IsEnabled()) return;
  m_pressed = true;
  m_pointerInside = true;
  // Without the capture a release outside the window would not be reported and the button would
  // stay pressed.
  if (IsShownOnScreen() && !HasCapture()) CaptureMouse();
  Refresh();
}

void CHoverButton::OnLeftUp(wxMouseEvent& event) {
  if (!m_pressed) return;
  // Cleared before the capture is released and before the handler runs, so both find the press
  // already over.
  m_pressed = false;
  if (HasCapture()) ReleaseMouse();
  const bool clicked = wxRect(GetClientSize()).Contains(event.GetPosition());
  m_pointerInside = clicked;
  Refresh();
  if (clicked && IsEnabled()) {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // Comes last, with the state settled, because the handler may open a modal dialog.
    ProcessWindowEvent(click);
  }
}

// wx requires a window that captures the mouse to handle this event. The press is dropped without
// a click.
void CHoverButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  m_pressed = false;
  Refresh();
}

void CHoverButton::CancelHover() {
  if (!m_hover) return;
  m_hover = false;
  m_tracking = false;
  Refresh();
}

void CHoverButton::DoEnable(bool enable) {
  wxControl::DoEnable(enable);
  CancelHover();
}

// The window under the pointer, topmost first: a dialog over the button hides it.
bool CHoverButton::PointerIsOver() const { return wxFindWindowAtPoint(wxGetMousePosition()) == this; }

// The pointer can leave unnoticed (a modal window took the input, the window was minimised): a
// hover look is kept only while the pointer really is over the button.
void CHoverButton::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (m_hover && !PointerIsOver()) CancelHover();
}
