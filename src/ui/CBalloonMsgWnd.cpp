/*
 * Shows one balloon tip at a time, a popup window that draws its own pointer triangle, icon,
 * title, wrapped text and close box. The ShowBalloonTip overloads turn string ids and a target
 * window into text and a screen point, and end in the one that replaces the open balloon. Create
 * binds the handlers and runs Layout, which sets the size, tail and close box that OnPaint and
 * OnLeftUp rely on. Close and OnDestroy both clear g_balloon, so that it does not outlast its
 * window.
 */
#include "CBalloonMsgWnd.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "Messages.h"
#include "TextEncoding.h"

namespace {

// The open balloon or null; it does not own the window, which goes through Destroy.
CBalloonMsgWnd* g_balloon = nullptr;

constexpr int kPad = 8;
constexpr int kTail = 12;      // height of the pointer triangle
constexpr int kMaxText = 320;  // text wraps at this width
constexpr int kClose = 14;

// Fills each line with as many words as fit, measured in the font selected in dc, so the caller
// sets the font first. A single word wider than width stays whole, and line breaks in the text are
// kept.
wxString Wrap(wxDC& dc, const wxString& text, int width) {
  wxString out, line;
  // The 0 switches off wxSplit's escape character, so backslashes in the text survive.
  for (const wxString& paragraph : wxSplit(text, '\n', 0)) {
    line.clear();
    for (const wxString& word : wxSplit(paragraph, ' ', 0)) {
      const wxString candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
        out += line + "\n";
        line = word;
      } else {
        line = candidate;
      }
    }
    out += line + "\n";
  }
  if (!out.empty()) out.RemoveLast();
  return out;
}

wxString FromTable(unsigned id) {
  return wxString::FromUTF8(win::Utf16ToUtf8(LoadResourceString(id)));
}

}  // namespace

CBalloonMsgWnd::CBalloonMsgWnd(const wxString& title, const wxString& text, int icon, const wxPoint* point)
    : title_(title), text_(text), icon_(icon) {
  if (point) {
    hasPoint_ = true;
    // Copied, because the caller's point may be a local, as in the overload that takes a window.
    point_ = *point;
  }
}

bool CBalloonMsgWnd::Create(wxWindow* parent) {
  if (!wxPopupWindow::Create(parent, wxBORDER_NONE)) return false;
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CBalloonMsgWnd::OnPaint, this);
  Bind(wxEVT_LEFT_UP, &CBalloonMsgWnd::OnLeftUp, this);
  Bind(wxEVT_DESTROY, &CBalloonMsgWnd::OnDestroy, this);
  Layout(parent);
  return true;
}

void CBalloonMsgWnd::Layout(wxWindow*) {
  wxClientDC dc(this);
  wxFont bold = GetFont().Bold();
  dc.SetFont(bold);
  // A blank stands in for an empty title, which keeps the height of its line; OnPaint measures the
  // same way.
  const wxSize titleSize = dc.GetTextExtent(title_.empty() ? wxString(" ") : title_);
  dc.SetFont(GetFont());
  const wxSize textSize = dc.GetMultiLineTextExtent(Wrap(dc, text_, kMaxText));
  const int iconWidth = icon_ != balloonNone ? 16 + kPad / 2 : 0;
  // A title of 100 with an icon needs 100 + 20 + 14 + 8 = 142; beside a text of 200 the text
  // decides, and the padding makes it 216.
  const int width = std::max(titleSize.x + iconWidth + kClose + kPad, textSize.x) + 2 * kPad;
  const int height = std::max(titleSize.y, 16) + kPad / 2 + textSize.y + 2 * kPad + kTail;
  const wxPoint at = hasPoint_ ? point_ : wxGetMousePosition();
  // The tail points at `at` from the balloon's top-left region.
  tail_ = wxPoint(std::min(24, width / 2), 0);
  // Moved left by the tail's offset so that the tip meets the point: for x = 500 and a tail at 24
  // the window starts at 476.
  SetSize(at.x - tail_.x, at.y, width, height);
  closeBox_ = wxRect(width - kPad - kClose, kTail + kPad, kClose, kClose);
}

void CBalloonMsgWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT)));
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
  dc.DrawRoundedRectangle(0, kTail, size.x, size.y - kTail, 6);
  const wxPoint tail[] = {wxPoint(tail_.x, 0), wxPoint(tail_.x - 6, kTail + 1), wxPoint(tail_.x + 10, kTail + 1)};
  dc.DrawPolygon(3, tail);
  int x = kPad, y = kTail + kPad;
  // Indexed by icon_, so the order has to follow the balloon icon constants.
  static const wxArtID kArt[] = {wxART_INFORMATION, wxART_INFORMATION, wxART_WARNING, wxART_ERROR};
  if (icon_ > balloonNone && icon_ <= balloonError) {
    dc.DrawBitmap(wxArtProvider::GetBitmap(kArt[icon_], wxART_MESSAGE_BOX, wxSize(16, 16)), x, y, true);
    x += 16 + kPad / 2;
  }
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  dc.SetFont(GetFont().Bold());
  dc.DrawText(title_, x, y);
  // Has to match the title height in Layout, or the text would leave the space reserved for it.
  const int titleHeight = std::max(dc.GetTextExtent(title_.empty() ? wxString(" ") : title_).y, 16);
  dc.SetFont(GetFont());
  dc.DrawText(Wrap(dc, text_, kMaxText), kPad, y + titleHeight + kPad / 2);
  // The close box.
  dc.DrawLine(closeBox_.GetTopLeft() + wxPoint(3, 3), closeBox_.GetBottomRight() - wxPoint(2, 2));
  dc.DrawLine(closeBox_.GetTopRight() + wxPoint(-3, 3), closeBox_.GetBottomLeft() + wxPoint(2, -2));
}

void CBalloonMsgWnd::OnLeftUp(wxMouseEvent& event) {
  // Put off until this event has been handled, since Close destroys the window whose handler is
  // running.
  if (closeBox_.Contains(event.GetPosition())) CallAfter([this] { Close(); });
}

void CBalloonMsgWnd::Close() {
  if (g_balloon == this) g_balloon = nullptr;
  Hide();
  Destroy();
}

void CBalloonMsgWnd::OnDestroy(wxWindowDestroyEvent& event) {
  // Destroy events of child windows also travel up to here, hence the first test. This covers a
  // balloon destroyed without Close, for instance along with its parent.
  if (event.GetEventObject() == this && g_balloon == this) g_balloon = nullptr;
  event.Skip();
}

void ShowBalloonTip(const wxString& title, const wxString& text, const wxPoint* point, int icon) {
  CloseBalloonTip();
  auto* balloon = new CBalloonMsgWnd(title, text, icon, point);
  wxWindow* parent = wxGetActiveWindow();
  if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
  if (!balloon->Create(parent)) {
    // No window was created, so the object is deleted directly instead of through Destroy.
    delete balloon;
    return;
  }
  balloon->Show();  // a popup window never takes the focus
  g_balloon = balloon;
}

void ShowBalloonTip(unsigned titleId, unsigned textId, const wxPoint* point, int icon) {
  ShowBalloonTip(FromTable(titleId), FromTable(textId), point, icon);
}

void ShowBalloonTip(const wxString& title, const wxString& text, wxWindow* window, int icon) {
  if (!window) {
    // The cast picks the overload taking a point; a bare nullptr would fit the window one equally
    // well.
    ShowBalloonTip(title, text, static_cast<const wxPoint*>(nullptr), icon);
    return;
  }
  const wxRect screen = window->GetScreenRect();
  const wxPoint centre(screen.x + screen.width / 2, screen.y + screen.height / 2);
  ShowBalloonTip(title, text, &centre, icon);
}

void ShowBalloonTip(unsigned titleId, unsigned textId, wxWindow* window, int icon) {
  ShowBalloonTip(FromTable(titleId), FromTable(textId), window, icon);
}

void CloseBalloonTip() {
  if (CBalloonMsgWnd* balloon = g_balloon) balloon->Close();
  g_balloon = nullptr;
}

CBalloonMsgWnd* GetOpenBalloonTip() { return g_balloon; }
