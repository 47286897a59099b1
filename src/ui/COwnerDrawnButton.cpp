/*
 * Draws a push button itself and handles its mouse, keys and focus. Setters store state and can
 * ask for a repaint; Render turns it into face, frame, images, caption and focus mark, in that
 * order. Mouse and key handlers lead to Click, which toggles the check state, shows the menu or
 * opens the target, and then sends wxEVT_BUTTON. pressedNow_ follows the mouse button alone, while
 * Render works out pressed_ from it, the check state and an open menu. Integer results are 0 for
 * success and a small positive code for refusal.
 */
#include "COwnerDrawnButton.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>

#include "CGdiPlusBitmap.h"
#include "Messages.h"
#include "TextEncoding.h"

namespace {

wxColour Sys(wxSystemColour c) { return wxSystemSettings::GetColour(c); }

// Makes a new bitmap with the RGB of each pixel passed through `map`. Pixels exactly equal to
// `transparent` are left alone, so that a mask made from that colour afterwards still finds them;
// an invalid `transparent` exempts none. The pointer advances in the loop header, so `continue`
// steps on as well. An invalid bitmap gives an invalid one back.
wxBitmap MapPixels(const wxBitmap& bitmap, const wxColour& transparent, wxColour (*map)(const wxColour&)) {
  if (!bitmap.IsOk()) return wxBitmap();
  wxImage image = bitmap.ConvertToImage();
  unsigned char* px = image.GetData();
  const size_t n = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  for (size_t i = 0; i < n; ++i, px += 3) {
    const wxColour c(px[0], px[1], px[2]);
    if (transparent.IsOk() && c.Red() == transparent.Red() && c.Green() == transparent.Green() &&
        c.Blue() == transparent.Blue())
      continue;
    const wxColour m = map(c);
    px[0] = m.Red();
    px[1] = m.Green();
    px[2] = m.Blue();
  }
  return wxBitmap(image);
}

wxColour Darker(const wxColour& c) { return COwnerDrawnButton::DarkenColor(c, 0.25); }

}  // namespace

COwnerDrawnButton::COwnerDrawnButton() { Init(); }

COwnerDrawnButton::COwnerDrawnButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size, long style) {
  Init();
  Create(parent, id, label, pos, size, style);
}

void COwnerDrawnButton::Init() {
  for (int i = 0; i < colorCount; ++i) colors_[i] = wxColour();
}

bool COwnerDrawnButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                               const wxSize& size, long style) {
  // Needed by the wxAutoBufferedPaintDC in OnPaint, which covers the whole client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "COwnerDrawnButton"))
    return false;
  SetLabel(label);
  ResetColors(false);
  Bind(wxEVT_PAINT, &COwnerDrawnButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &COwnerDrawnButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &COwnerDrawnButton::OnLeave, this);
  Bind(wxEVT_LEFT_DOWN, &COwnerDrawnButton::OnLeftDown, this);
  // A double-click acts as two clicks.
  Bind(wxEVT_LEFT_DCLICK, &COwnerDrawnButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &COwnerDrawnButton::OnLeftUp, this);
  Bind(wxEVT_SET_FOCUS, &COwnerDrawnButton::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &COwnerDrawnButton::OnFocus, this);
  Bind(wxEVT_KEY_UP, &COwnerDrawnButton::OnKey, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &COwnerDrawnButton::OnCaptureLost, this);
  Bind(wxEVT_SET_CURSOR, &COwnerDrawnButton::OnSetCursor, this);
  // New system colours replace the whole table, including colours given through SetStateColor.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    ResetColors(true);
    e.Skip();
  });
  return true;
}

COwnerDrawnButton::~COwnerDrawnButton() {
  // A window must not go away while it holds the mouse capture. The menu is deleted here because
  // SetPopupMenu took it over.
  if (HasCapture()) ReleaseMouse();
  delete menu_;
}

// ---- configuration ----

int COwnerDrawnButton::AttachIcons(const wxBitmap& icon, int secondCode, const wxBitmap& second) {
  icons_[0] = icons_[1] = wxBitmap();
  if (icon.IsOk()) {
    // Slot 0 is the usual icon and slot 1 the one PaintIcon draws while the button is disabled.
    // `second` counts only when secondCode asks for no generated copy.
    icons_[0] = icon;
    if (secondCode == kSecondGray)
      icons_[1] = MapPixels(icon, wxColour(), &GrayColor);
    else if (secondCode == kSecondDarker)
      icons_[1] = MapPixels(icon, wxColour(), &Darker);
    else if (second.IsOk())
      icons_[1] = second;
    // Keep the alpha of the original in the made copies.
    if (secondCode == kSecondGray || secondCode == kSecondDarker) {
      wxImage src = icon.ConvertToImage(), dst = icons_[1].ConvertToImage();
      if (src.HasAlpha()) {
        dst.InitAlpha();
        std::copy(src.GetAlpha(), src.GetAlpha() + src.GetWidth() * src.GetHeight(), dst.GetAlpha());
        icons_[1] = wxBitmap(dst);
      }
    }
  }
  Refresh();
  return 0;
}

// Slot 1 means something else than with icons: PaintBitmap shows it while the button is at rest,
// and slot 0 on hover or press. If a mask cannot be made, both pictures are dropped and the result
// is 2.
int COwnerDrawnButton::AttachBitmaps(const wxBitmap& bitmap, const wxColour& transparent, int secondCode,
                                     const wxBitmap& second, const wxColour& secondTransparent) {
  bitmaps_[0] = bitmaps_[1] = wxBitmap();
  if (!bitmap.IsOk()) {
    Refresh();
    return 0;
  }
  bitmaps_[0] = bitmap;
  // A generated copy keeps the pixels of the key colour unchanged, so the same key fits it; a
  // supplied second bitmap brings its own.
  wxColour secondKey = transparent;
  if (secondCode == kSecondGray) {
    bitmaps_[1] = MakeGrayBitmap(bitmap, transparent);
  } else if (secondCode == kSecondDarker) {
    bitmaps_[1] = MakeDarkerBitmap(bitmap, transparent);
  } else if (second.IsOk()) {
    bitmaps_[1] = second;
    secondKey = secondTransparent;
  }
  for (int i = 0; i < 2; ++i) {
    const wxColour& key = i == 0 ? transparent : secondKey;
    if (!bitmaps_[i].IsOk() || !key.IsOk()) continue;
    // SetMask hands the mask over to the bitmap, so only the failure path deletes it.
    auto* mask = new wxMask(bitmaps_[i], key);
    if (!mask->GetBitmap().IsOk()) {
      delete mask;
      bitmaps_[0] = bitmaps_[1] = wxBitmap();
      return 2;
    }
    bitmaps_[i].SetMask(mask);
  }
  Refresh();
  return 0;
}

// A second name wins over secondCode: kSecondNone is passed on, so that AttachIcons takes the
// loaded picture. If only the second file fails to load, the button has no second icon and the
// result is still 0. If the main one fails, the old icons are cleared and the result is 1.
int COwnerDrawnButton::LoadIconsFromResource(const wxString& name, int secondCode, const wxString& secondName) {
  CGdiPlusBitmapResource main, second;
  if (!main.Load(name)) {
    AttachIcons(wxBitmap());
    return 1;
  }
  if (!secondName.empty()) second.Load(secondName);
  return AttachIcons(main.GetBitmap(), secondName.empty() ? secondCode : kSecondNone, second.GetBitmap());
}

int COwnerDrawnButton::LoadBitmapsFromResource(const wxString& name, const wxColour& transparent, int secondCode,
                                               const wxString& secondName, const wxColour& secondTransparent) {
  CGdiPlusBitmapResource main, second;
  if (!main.Load(name)) {
    AttachBitmaps(wxBitmap(), wxColour());
    return 1;
  }
  if (!secondName.empty()) second.Load(secondName);
  return AttachBitmaps(main.GetBitmap(), transparent, secondName.empty() ? secondCode : kSecondNone,
                       second.GetBitmap(), secondTransparent);
}

int COwnerDrawnButton::SetFlatLook(bool flat, bool repaint) {
  flat_ = flat;
  if (repaint) Refresh();
  return 0;
}

// As PlaceImage reads them: 0 puts the image left of the caption, 1 above it, 2 right of it, and 3
// in the top left corner with the caption area left whole. Other values give 4 and change nothing.
int COwnerDrawnButton::SetImageLayout(int layout, bool repaint) {
  if (layout < 0 || layout > 3) return 4;
  imageLayout_ = layout;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::SetPressedOffset(int style, bool repaint) {
  if (style == 0)
    pressedOffset_ = wxPoint(1, 1);
  else if (style == 1)
    pressedOffset_ = wxPoint(0, 2);
  else
    return 6;
  if (repaint) Refresh();
  return 0;
}

// Outside check box mode the call is ignored, yet still returns 0.
int COwnerDrawnButton::SetChecked(bool checked, bool repaint) {
  if (checkBoxMode_) {
    checked_ = checked;
    if (repaint) Refresh();
  }
  return 0;
}

int COwnerDrawnButton::ResetColors(bool repaint) {
  // Even indices get the face colour and odd ones the text colour, so the order of the colour
  // indices matters here.
  for (int i = 0; i < colorCount; ++i) colors_[i] = Sys(i % 2 == 0 ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_BTNTEXT);
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::SetStateColor(int index, const wxColour& colour, bool repaint) {
  if (index < 0 || index >= colorCount) return 3;
  colors_[index] = colour;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::GetStateColor(int index, wxColour& colour) const {
  if (index < 0 || index >= colorCount) return 3;
  colour = colors_[index];
  return 0;
}

int COwnerDrawnButton::ShiftStateColor(int index, int offset, bool repaint) {
  if (index < 0 || index >= colorCount) return 3;
  if (offset < -255 || offset > 255) return 5;
  // (10, 200, 250) shifted by 20 has room for only 5 and becomes (15, 205, 255); shifted by -30 it
  // can drop only 10 and becomes (0, 190, 240). The differences between the channels survive.
  const wxColour& c = colors_[index];
  const int hi = std::max({c.Red(), c.Green(), c.Blue()});
  const int lo = std::min({c.Red(), c.Green(), c.Blue()});
  // One offset for all channels, cut so that none leaves 0..255.
  if (offset > 0) offset = std::min(offset, 255 - hi);
  if (offset < 0) offset = std::max(offset, -lo);
  colors_[index] = wxColour(c.Red() + offset, c.Green() + offset, c.Blue() + offset);
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::SetTrackAlways(bool on) {
  trackAlways_ = on;
  return 0;
}

int COwnerDrawnButton::SetHoverCursor(const wxCursor& cursor, bool repaint) {
  hoverCursor_ = cursor;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::SetBorderDrawing(bool on, bool repaint) {
  drawBorder_ = on;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::SetFlatFocus(bool on, bool repaint) {
  flatFocus_ = on;
  if (repaint) Refresh();
  return 0;
}

// Null leaves the present tip alone, while an empty string removes it, because EnableTip needs a
// text to switch on.
int COwnerDrawnButton::SetTipText(const wxString* text, bool activate) {
  if (!text) return 0;
  tipText_ = *text;
  return EnableTip(activate);
}

int COwnerDrawnButton::SetTipTextFromResource(unsigned id, bool activate) {
  const wxString text = wxString::FromUTF8(win::Utf16ToUtf8(LoadResourceString(id)));
  // An empty text from the table keeps the present tip, unlike an empty string given to
  // SetTipText.
  if (text.empty()) return 0;
  return SetTipText(&text, activate);
}

int COwnerDrawnButton::EnableTip(bool on) {
  tipActive_ = on && !tipText_.empty();
  if (tipActive_)
    SetToolTip(tipText_);
  else
    UnsetToolTip();
  return 0;
}

int COwnerDrawnButton::UseBalloonTip() {
  tipStyle_ |= 0x40;
  return 0;
}

int COwnerDrawnButton::SetTransparentLook(bool repaint) {
  transparent_ = true;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::RefreshParentBackground(wxDC* dc) {
  if (!transparent_ || !dc) return 5;
  Refresh();  // the face is drawn from the parent's background colour at every paint
  return 0;
}

int COwnerDrawnButton::SetShellTarget(const wchar_t* target) {
  // Null becomes an empty string, which Click takes as no target.
  shellTarget_ = target ? target : L"";
  return 0;
}

int COwnerDrawnButton::SetPopupMenu(wxMenu* menu, wxWindow* owner, bool repaint) {
  // The button owns the menu: it deletes the previous one here and the last one in its destructor,
  // so the caller must not delete it. Null removes the menu. The owner window is only remembered
  // as the receiver of the chosen command.
  delete menu_;
  menu_ = menu;
  menuOwner_ = owner;
  if (repaint) Refresh();
  return 0;
}

int COwnerDrawnButton::FitToImage() {
  // The icon goes before the bitmap, as in DoGetBestSize. The margins are cleared because the
  // window becomes exactly as large as the image, which leaves no room for them.
  const wxBitmap& image = icons_[0].IsOk() ? icons_[0] : bitmaps_[0];
  if (!image.IsOk()) return 0;
  marginX_ = marginY_ = 0;
  SetSize(image.GetSize());
  return 0;
}

// ---- colours and images ----

wxColour COwnerDrawnButton::DarkenColor(const wxColour& c, double factor) {
  // Written as a negation so that a NaN factor also returns the colour unchanged. With 0.25, a
  // channel of 200 becomes 150, and 101 becomes 75 because the fraction is cut off.
  if (!(factor > 0 && factor <= 1)) return c;
  auto down = [factor](int v) { return static_cast<unsigned char>(v - factor * v); };
  return wxColour(down(c.Red()), down(c.Green()), down(c.Blue()));
}

// The weights follow the eye, which sees green as brightest and blue as darkest. Pure red (255, 0,
// 0) gives 76.245, cut to 76.
wxColour COwnerDrawnButton::GrayColor(const wxColour& c) {
  const auto g = static_cast<unsigned char>(0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue());
  return wxColour(g, g, g);
}

wxBitmap COwnerDrawnButton::MakeGrayBitmap(const wxBitmap& bitmap, const wxColour& transparent) {
  return MapPixels(bitmap, transparent, &GrayColor);
}

wxBitmap COwnerDrawnButton::MakeDarkerBitmap(const wxBitmap& bitmap, const wxColour& transparent) {
  return MapPixels(bitmap, transparent, &Darker);
}

// ---- drawing ----

wxRect COwnerDrawnButton::PlaceImage(bool hasText, const wxRect& item, wxRect& caption, bool pressed, int w,
                                     int h) const {
  // Returns where the image goes and cuts its room out of `caption`, which the caller later uses
  // for the text. Without text the image is centred, except in layout 3, and the caption is left
  // alone.
  wxRect image(item.x, item.y, w, h);
  auto centreX = [&] { image.x = item.x + (item.width - w) / 2; };
  auto centreY = [&] { image.y = item.y + (item.height - h) / 2; };
  if (imageLayout_ == 3) {
    image = wxRect(item.x, item.y, w, h);
  } else if (!hasText) {
    centreX();
    centreY();
  } else if (imageLayout_ == 0) {
    image.x = item.x + marginX_;
    // Moving x alone would carry the right edge along, so the edge is saved and put back, which
    // narrows the caption. In a button 100 wide, with a margin of 4 and an image of 16, the
    // caption starts at 20 and is 80 wide.
    const int right = caption.GetRight();
    caption.x += marginX_ + w;
    caption.SetRight(right);
    centreY();
  } else if (imageLayout_ == 1) {
    centreX();
    image.y = marginY_;
    const int bottom = caption.GetBottom();
    caption.y += h;
    caption.SetBottom(bottom);
  } else {
    // With the same numbers the right edge goes from 99 to 99 - (4 + 0 + 16) = 79, the caption
    // covers x from 4 to 79, and the image starts at 100 - 4 - 16 = 80.
    caption.SetRight(caption.GetRight() - (marginX_ + caption.x + w));
    const int right = caption.GetRight();
    caption.x = marginX_;
    caption.SetRight(right);
    image.x = GetClientSize().x - marginX_ - w;
    centreY();
  }
  // In check box mode `pressed` can mean checked, a lasting state, so the image does not shift
  // there.
  if (pressed && !checkBoxMode_) image.Offset(pressedOffset_);
  return image;
}

void COwnerDrawnButton::PaintFace(wxDC& dc, wxRect& rect) {
  // The black outline marks the focused or default button. The rectangle shrinks by one pixel so
  // that the fill below does not paint over the outline.
  if (!flat_ && (focused_ || isDefault_)) {
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
    rect.Deflate(1);
  }
  // Hover and press share one colour and go before the focus colour.
  const wxColour& fill = (hover_ || pressed_) ? colors_[colorBkHover] : focused_ ? colors_[colorBkFocus]
                                                                                 : colors_[colorBkNormal];
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(rect);
}

void COwnerDrawnButton::PaintFrame(wxDC& dc, wxRect& rect) {
  const int l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
  auto edge = [&dc](const wxColour& top, const wxColour& bottom, const wxRect& rc) {
    // DrawLine leaves out its end point. The first pair of lines therefore stops short of the top
    // right and bottom left corners, and the second pair runs one past the edge to cover them and
    // the bottom right one.
    dc.SetPen(wxPen(top));
    dc.DrawLine(rc.x, rc.y, rc.x + rc.width - 1, rc.y);
    dc.DrawLine(rc.x, rc.y, rc.x, rc.y + rc.height - 1);
    dc.SetPen(wxPen(bottom));
    dc.DrawLine(rc.x + rc.width - 1, rc.y, rc.x + rc.width - 1, rc.y + rc.height);
    dc.DrawLine(rc.x, rc.y + rc.height - 1, rc.x + rc.width, rc.y + rc.height - 1);
  };
  // A flat button has a frame only while pressed or hovered, and only with drawBorder_ on: sunken
  // when pressed, raised on hover. The other look has one shadow rectangle when pressed and
  // otherwise a raised edge of two nested lines, whatever drawBorder_ says.
  if (pressed_) {
    if (!flat_) {
      dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(rect);
    } else if (drawBorder_) {
      edge(Sys(wxSYS_COLOUR_BTNSHADOW), Sys(wxSYS_COLOUR_BTNHIGHLIGHT), rect);
    }
  } else if (!flat_) {
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(l, b - 1, l, t);
    dc.DrawLine(l, t, r, t);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_3DLIGHT)));
    dc.DrawLine(l + 1, b - 1, l + 1, t + 1);
    dc.DrawLine(l + 1, t + 1, r, t + 1);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_3DDKSHADOW)));
    dc.DrawLine(l, b - 1, r - 1, b - 1);
    dc.DrawLine(r - 1, b - 1, r - 1, t - 1);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(l + 1, b - 2, r - 2, b - 2);
    dc.DrawLine(r - 2, b - 2, r - 2, t);
  } else if (hover_ && drawBorder_) {
    edge(Sys(wxSYS_COLOUR_BTNHIGHLIGHT), Sys(wxSYS_COLOUR_BTNSHADOW), rect);
  }
}

void COwnerDrawnButton::PaintIcon(wxDC& dc, bool hasText, const wxRect& item, wxRect& caption, bool pressed,
                                  bool disabled) {
  // A disabled button without a second icon gets a version of the first one greyed by the toolkit.
  const bool useSecond = disabled && icons_[1].IsOk();
  const wxBitmap& icon = useSecond ? icons_[1] : icons_[0];
  const wxRect place = PlaceImage(hasText, item, caption, pressed, icon.GetWidth(), icon.GetHeight());
  dc.DrawBitmap(disabled && !useSecond ? icon.ConvertToDisabled() : icon, place.GetTopLeft(), true);
}

void COwnerDrawnButton::PaintBitmap(wxDC& dc, bool hasText, const wxRect& item, wxRect& caption, bool pressed,
                                    bool disabled) {
  // The second bitmap is for the resting state. In check box mode hovering does not count: it
  // shows while the box is neither checked nor held down.
  const bool away = checkBoxMode_ ? !pressed : (!pressed && !hover_);
  const wxBitmap& bitmap = (bitmaps_[1].IsOk() && away) ? bitmaps_[1] : bitmaps_[0];
  const wxRect place = PlaceImage(hasText, item, caption, pressed, bitmap.GetWidth(), bitmap.GetHeight());
  if (disabled && grayBitmapWhenDisabled_)
    dc.DrawBitmap(bitmap.ConvertToDisabled(), place.GetTopLeft(), true);
  else
    dc.DrawBitmap(bitmap, place.GetTopLeft(), true);
}

void COwnerDrawnButton::PaintCaption(wxDC& dc, const wxString& text, const wxRect&, wxRect& caption, bool pressed,
                                     bool disabled) {
  wxRect where = caption;
  if (pressed && !checkBoxMode_) where.Offset(pressedOffset_);
  dc.SetFont(GetFont());
  if (disabled) {
    // Disabled text looks engraved: a light copy one pixel down and to the right, then the dark
    // text over it. In the reverse order the light copy would cover the dark one.
    dc.SetTextForeground(Sys(wxSYS_COLOUR_BTNHIGHLIGHT));
    dc.DrawLabel(text, wxRect(where.x + 1, where.y + 1, where.width, where.height), wxALIGN_CENTER);
    dc.SetTextForeground(Sys(wxSYS_COLOUR_BTNSHADOW));
    dc.DrawLabel(text, where, wxALIGN_CENTER);
    return;
  }
  const int fg = (hover_ || pressed) ? colorFgHover : focused_ ? colorFgFocus : colorFgNormal;
  dc.SetTextForeground(colors_[fg]);
  dc.DrawLabel(text, where, wxALIGN_CENTER);
}

void COwnerDrawnButton::Render(wxDC& dc) {
  // Worked out first, because PaintFace and PaintFrame read these members directly. A checked box
  // looks pressed without the mouse, and a plain button stays pressed while its menu is open.
  pressed_ = pressedNow_ || (checkBoxMode_ && checked_) || (!checkBoxMode_ && menuShowing_);
  focused_ = HasFocus();
  disabled_ = !IsEnabled();
  wxRect item(GetClientSize());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  wxRect face = item;
  // The transparent look fills with the background colour of the parent and skips PaintFace, so
  // the hover and focus fills do not appear.
  if (transparent_) {
    wxWindow* parent = GetParent();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(parent ? parent->GetBackgroundColour() : colors_[colorBkNormal]));
    dc.DrawRectangle(item);
  } else {
    PaintFace(dc, face);
  }
  wxRect frame = item;
  PaintFrame(dc, frame);
  const wxString text = GetLabel();
  // Starts as the whole client area. PaintIcon and then PaintBitmap can cut their room out of it,
  // so the caption has to be drawn after both.
  wxRect caption = item;
  if (icons_[0].IsOk()) PaintIcon(dc, !text.empty(), item, caption, pressed_, disabled_);
  if (bitmaps_[0].IsOk()) PaintBitmap(dc, !text.empty(), item, caption, pressed_, disabled_);
  if (!text.empty()) PaintCaption(dc, text, item, caption, pressed_, disabled_);
  // The dotted mark lies 3 pixels in, clear of the frame lines; a flat button shows it only with
  // flatFocus_ on.
  if ((!flat_ || flatFocus_) && focused_) {
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(item).Deflate(3));
  }
}

void COwnerDrawnButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

wxSize COwnerDrawnButton::DoGetBestSize() const {
  // For text of 50 by 14, an image of 16 by 16, margins of 4 and layout 0, the width is 50 + 16 +
  // 4 = 70 plus 2 * 4 + 4, so 82, and the height is 16 plus 2 * 4 + 2, so 26. Only layout 1 stacks
  // the two and adds their heights.
  wxSize size = GetTextExtent(GetLabel());
  const wxBitmap& image = icons_[0].IsOk() ? icons_[0] : bitmaps_[0];
  if (image.IsOk()) {
    if (imageLayout_ == 1)
      size = wxSize(std::max(size.x, image.GetWidth()), size.y + image.GetHeight());
    else
      size = wxSize(size.x + image.GetWidth() + marginX_, std::max(size.y, image.GetHeight()));
  }
  return size + wxSize(2 * marginX_ + 4, 2 * marginY_ + 2);
}

// ---- mouse and keys ----

void COwnerDrawnButton::SetHover(bool on) {
  if (on == hover_) return;
  // Only the flat look can start hovering, but ending it is possible in both, so the flag can
  // still be cleared after a change of look.
  if (on && !flat_) return;
  hover_ = on;
  Refresh();
}

void COwnerDrawnButton::OnEnter(wxMouseEvent& event) {
  event.Skip();
  // A pointer dragged in with the button held down began its press elsewhere and does not light up
  // the button.
  if (!flat_ || (event.LeftIsDown() && !hover_)) return;
  // Unless tracking is always on, one of the program's own windows must be active.
  if (trackAlways_ || wxGetActiveWindow()) SetHover(true);
}

void COwnerDrawnButton::OnLeave(wxMouseEvent& event) {
  event.Skip();
  // During a press the hover look stays while the pointer is outside; OnLeftUp ends it if the
  // release happens there.
  if (!pressedNow_) SetHover(false);
}

void COwnerDrawnButton::OnLeftDown(wxMouseEvent& event) {
  if (!IsEnabled()) return;
  SetFocus();
  pressedNow_ = true;
  // The capture brings the release here even when the pointer has left the button, so pressedNow_
  // does not stay set.
  if (!HasCapture()) CaptureMouse();
  Refresh();
}

void COwnerDrawnButton::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  // The flag is saved and cleared before Click, which may open a menu or run handlers for a long
  // time. A click needs both a press that began here and a release inside; letting go outside
  // cancels it.
  const bool wasPressed = pressedNow_;
  pressedNow_ = false;
  const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  if (!inside) SetHover(false);
  Refresh();
  if (wasPressed && inside && IsEnabled()) Click();
}

void COwnerDrawnButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The release will not arrive once the capture is taken away, so the press is dropped without a
  // click. wxWidgets expects a window that captures the mouse to handle this event.
  pressedNow_ = false;
  SetHover(false);
  Refresh();
}

void COwnerDrawnButton::OnFocus(wxFocusEvent& event) {
  // Losing the focus also ends the hover look, even with the pointer still over the button.
  if (event.GetEventType() == wxEVT_KILL_FOCUS) SetHover(false);
  Refresh();
  event.Skip();
}

void COwnerDrawnButton::OnKey(wxKeyEvent& event) {
  // Bound to the key-up event, so these keys act on release; others are passed on.
  if (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
    Click();
  else
    event.Skip();
}

void COwnerDrawnButton::OnSetCursor(wxSetCursorEvent& event) {
  if (hoverCursor_.IsOk())
    event.SetCursor(hoverCursor_);
  else
    event.Skip();
}

void COwnerDrawnButton::Click() {
  // One action at most, in this order: a check box ignores the menu and the target, and a menu
  // goes before the target.
  if (checkBoxMode_) {
    checked_ = !checked_;
    Refresh();
  } else if (menu_) {
    menuShowing_ = true;
    Refresh();
    // Paints at once, because the next call does not return until the menu is closed and the
    // pressed look has to be visible meanwhile.
    Update();
    // The menu opens at the lower left corner of the button.
    const int chosen = GetPopupMenuSelectionFromUser(*menu_, wxPoint(0, GetClientSize().y));
    menuShowing_ = false;
    Refresh();
    // wxID_NONE means the menu was closed without a choice. The command is posted, so its owner
    // handles it from the event loop and not inside this click.
    if (chosen != wxID_NONE && menuOwner_) {
      wxCommandEvent command(wxEVT_MENU, chosen);
      command.SetEventObject(this);
      wxPostEvent(menuOwner_, command);
    }
  } else if (!shellTarget_.empty()) {
    const wxString target(shellTarget_);
    // A target with "://" in it goes to the browser; others, such as a document path, go to the
    // application registered for them.
    if (target.Contains("://"))
      wxLaunchDefaultBrowser(target);
    else
      wxLaunchDefaultApplication(target);
  }
  // Sent whichever branch ran, so also after a menu closed without a choice. In check box mode the
  // handler already sees the new state.
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}
