#pragma once
// A text drawn as a link: colours and underline per state, optional icons, a hand cursor, a tooltip
// with its address; a click opens the address and tells the parent (wxEVT_BUTTON with the id).
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

class CHyperLink : public wxWindow {
 public:
  // Icon flags per state: 0x1/0x10/0x100 icon on (normal/hover/pressed), 0x2/0x20/0x200 left of
  // the text, 0x4/0x40/0x400 right of it.
  static constexpr int kDefaultIconFlags = 0x333;

  CHyperLink(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);

  void SetText(const wxString& text);
  wxString GetText() const;
  void SetURL(const wxString& url);
  wxString GetURL() const { return url_; }
  void SetColours(const wxColour& normal, const wxColour& hover, const wxColour& pressed, const wxColour& background);
  void SetIcons(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed, int flags);
  void SetLinkFont(const wxString& face, int height, int weight, bool italic);
  // 0 when the address was handed to the desktop, -1 without an address or with opening off.
  int Open();

  bool underlineAlways = false;
  bool openOnClick = true;
  bool leftMargin = false;
  // A disabled link stays able to show its state: it paints grey, never opens, never notifies.
  bool Enable(bool enable = true) override;

  bool IsHover() const { return hover_; }
  bool IsPressed() const { return pressed_; }
  bool IsLinkDisabled() const { return disabled_; }

  // Window size the first paint gives for text of cx by cy pixels (icons 16 wide, 3 apart).
  static wxSize FitSize(int cx, int cy, int iconFlags, bool leftMargin);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);

  wxString text_;
  bool hasText_ = false;
  wxString url_;
  wxFont font_;
  wxColour normal_{0, 0, 255}, hoverColour_{255, 0, 0}, pressedColour_{200, 0, 225}, background_;
  wxBitmap icons_[3];
  int iconFlags_ = kDefaultIconFlags;
  bool disabled_ = false;
  bool hover_ = false;
  bool pressed_ = false;
  bool sizePending_ = true;
};
