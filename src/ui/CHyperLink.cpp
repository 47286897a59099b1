/*
 * Paints a text as a link and turns mouse events into its state. The mouse handlers keep the hover
 * and pressed flags and ask for a repaint; OnPaint derives colours, underline and icon from them.
 * Releasing the left button opens the address through Open and then sends wxEVT_BUTTON. The text
 * is measured at paint time with the link's own font, so the text and font setters only mark the
 * size as pending.
 */
#include "CHyperLink.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/utils.h>

CHyperLink::CHyperLink(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxWindow(parent, id, pos, size, style | wxBORDER_NONE, "CHyperLink") {
  SetLabel(text);
  // OnPaint uses wxAutoBufferedPaintDC, which requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  background_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  font_ = wxFont(wxFontInfo(wxSize(0, 14)).FaceName("Arial").AntiAliased());
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_PAINT, &CHyperLink::OnPaint, this);
  Bind(wxEVT_MOTION, &CHyperLink::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CHyperLink::OnLeave, this);
  Bind(wxEVT_LEFT_DOWN, &CHyperLink::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CHyperLink::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &CHyperLink::OnLeftDClick, this);
}

bool CHyperLink::Enable(bool enable) {
  // The window itself stays enabled, so that the pointer still reaches it.
  disabled_ = !enable;
  SetCursor(disabled_ ? wxNullCursor : wxCursor(wxCURSOR_HAND));
  Refresh();
  return true;
}

void CHyperLink::SetText(const wxString& text) {
  text_ = text;
  hasText_ = true;
  sizePending_ = true;
  Refresh();
}

// A flag decides, not emptiness: after SetText("") the link shows nothing, while before any
// SetText it shows the label.
wxString CHyperLink::GetText() const { return hasText_ ? text_ : GetLabel(); }

void CHyperLink::SetURL(const wxString& url) {
  url_ = url;
  SetToolTip(url);
}

void CHyperLink::SetColours(const wxColour& normal, const wxColour& hover, const wxColour& pressed,
                            const wxColour& background) {
  normal_ = normal;
  hoverColour_ = hover;
  pressedColour_ = pressed;
  background_ = background;
  Refresh();
}

void CHyperLink::SetIcons(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed, int flags) {
  // A missing argument keeps an icon that is already set.
  const wxBitmap* given[] = {&normal, &hover, &pressed};
  for (int i = 0; i < 3; ++i)
    if (given[i]->IsOk() || !icons_[i].IsOk()) icons_[i] = *given[i];
  iconFlags_ = flags;
  Refresh();
}

void CHyperLink::SetLinkFont(const wxString& face, int height, int weight, bool italic) {
  wxFontInfo info(wxSize(0, height));
  info.FaceName(face).Weight(weight).Italic(italic).AntiAliased();
  font_ = wxFont(info);
  sizePending_ = true;
  Refresh();
}

int CHyperLink::Open() {
  if (url_.empty() || !openOnClick) return -1;
  wxLaunchDefaultBrowser(url_);
  return 0;
}

// Reserves room for an icon if any state has one on that side, so the size does not change on
// hover. Text of 50 by 14 with flags 0x333 gives 50 + 2 + 19 = 71 wide (19 is an icon of 16 and a
// gap of 3) and max(16, 18) = 18 high.
wxSize CHyperLink::FitSize(int cx, int cy, int flags, bool leftMargin) {
  int width = cx + 2;
  if ((flags & 0x222) || leftMargin) width += 19;
  if (flags & 0x444) width += 19;
  return wxSize(width, std::max(cy + 2, 18));
}

void CHyperLink::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(background_));
  dc.Clear();
  dc.SetFont(font_);
  const wxString text = GetText();
  const wxSize extent = dc.GetTextExtent(text);
  const int cx = extent.x, cy = extent.y;
  // With no icon switched on in the flags, the window keeps the size it was given and the request
  // stays pending.
  if (sizePending_ && (iconFlags_ & 0x111)) {
    sizePending_ = false;
    SetSize(FitSize(cx, cy, iconFlags_, leftMargin));
  }
  const int h = GetClientSize().y;
  const int iconTop = (h - 16) / 2 + 1;
  const int textTop = (h - cy) / 2 + 1;
  int x = leftMargin ? 20 : 1;

  // State: 0 normal, 1 hover, 2 pressed.
  int state = 0;
  wxColour colour = normal_;
  // A line in the background colour cannot be seen; this is how the underline is left out.
  wxColour line = underlineAlways ? normal_ : background_;
  if (disabled_) {
    colour = line = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    if (!underlineAlways) line = background_;
  } else if (hover_ && !pressed_) {
    state = 1;
    colour = line = hoverColour_;
  } else if (hover_ && pressed_) {
    state = 2;
    colour = line = pressedColour_;
  }
  if (!disabled_) {
    // Each state owns four bits. Hover shifts by 4 and tests 0x10, 0x20 and 0x40, so flags 0x333
    // draw its icon on the left and move the text to x = 20.
    const int on = 0x1 << (4 * state), left = 0x2 << (4 * state), right = 0x4 << (4 * state);
    if ((iconFlags_ & on) && icons_[state].IsOk()) {
      if (iconFlags_ & left) {
        dc.DrawBitmap(icons_[state], 1, iconTop, true);
        x = 20;
      }
      if (iconFlags_ & right) dc.DrawBitmap(icons_[state], cx + x + 3, iconTop, true);
    }
  }
  dc.SetTextForeground(colour);
  dc.DrawText(text, x, textTop);
  dc.SetPen(wxPen(line));
  dc.DrawLine(x, textTop + cy, x + cx, textTop + cy);
}

void CHyperLink::OnMotion(wxMouseEvent& event) {
  if (!hover_) {
    hover_ = true;
    // The button may already be down when the pointer comes in.
    pressed_ = event.LeftIsDown();
    Refresh();
  }
}

void CHyperLink::OnLeave(wxMouseEvent&) {
  hover_ = pressed_ = false;
  Refresh();
}

void CHyperLink::OnLeftDown(wxMouseEvent&) {
  pressed_ = true;
  Refresh();
}

void CHyperLink::OnLeftUp(wxMouseEvent&) {
  pressed_ = false;
  Refresh();
  if (disabled_) return;
  // The result is not looked at: the parent is told even when there is no address or opening is
  // off.
  Open();
  wxCommandEvent command(wxEVT_BUTTON, GetId());
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

void CHyperLink::OnLeftDClick(wxMouseEvent& event) {
  if (!disabled_) event.Skip();
  pressed_ = true;
  Refresh();
}
