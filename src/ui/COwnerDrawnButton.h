#pragma once
// A push button drawn by the program: an icon or a transparent bitmap beside, above or instead of its
// text, colours per state, a flat look with hover edges, a check-box mode, a popup menu, a desktop
// target opened on click, a tooltip and a hover cursor. A click sends wxEVT_BUTTON as a button does.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/cursor.h>
#include <wx/menu.h>

#include <string>

class COwnerDrawnButton : public wxControl {
 public:
  enum { colorBkHover = 0, colorFgHover, colorBkNormal, colorFgNormal, colorBkFocus, colorFgFocus, colorCount };
  // Second-image codes of AttachIcons/AttachBitmaps.
  static constexpr int kSecondNone = 0, kSecondGray = -2, kSecondDarker = -3;

  COwnerDrawnButton();
  COwnerDrawnButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
  ~COwnerDrawnButton() override;

  // Icons are bitmaps with alpha here; `second` is kSecondGray/kSecondDarker or a bitmap of its own.
  int AttachIcons(const wxBitmap& icon, int secondCode = kSecondNone, const wxBitmap& second = wxBitmap());
  // Bitmaps with a colour shown as transparent.
  int AttachBitmaps(const wxBitmap& bitmap, const wxColour& transparent, int secondCode = kSecondNone,
                    const wxBitmap& second = wxBitmap(), const wxColour& secondTransparent = wxColour());
  // The same from picture files of the resource folder; 1 when the main picture cannot be loaded.
  int LoadIconsFromResource(const wxString& name, int secondCode = kSecondNone, const wxString& secondName = wxString());
  int LoadBitmapsFromResource(const wxString& name, const wxColour& transparent, int secondCode = kSecondNone,
                              const wxString& secondName = wxString(), const wxColour& secondTransparent = wxColour());
  int SetFlatLook(bool flat, bool repaint = true);
  int SetImageLayout(int layout, bool repaint = true);  // 0 left, 1 above, 2 right, 3 over all; 4 when bad
  int SetPressedOffset(int style, bool repaint = true); // 0 -> (1,1), 1 -> (0,2); 6 when bad
  int SetChecked(bool checked, bool repaint = true);
  bool IsChecked() const { return checked_; }
  void SetCheckBoxMode(bool on) { checkBoxMode_ = on; }
  int ResetColors(bool repaint = true);
  int SetStateColor(int index, const wxColour& colour, bool repaint = true);  // 3 for a bad index
  int GetStateColor(int index, wxColour& colour) const;
  int ShiftStateColor(int index, int offset, bool repaint = true);  // 3 bad index, 5 bad offset
  int SetTrackAlways(bool on);
  int SetHoverCursor(const wxCursor& cursor, bool repaint = true);
  int SetBorderDrawing(bool on, bool repaint = true);
  int SetFlatFocus(bool on, bool repaint = true);
  int SetTipText(const wxString* text, bool activate = true);
  int SetTipTextFromResource(unsigned id, bool activate = true);
  int EnableTip(bool on);
  int UseBalloonTip();
  bool IsDefault() const { return isDefault_; }
  void SetDefaultButton(bool on) { isDefault_ = on; }
  int SetTransparentLook(bool repaint = true);
  // 5 when the look is not transparent or there is no context.
  int RefreshParentBackground(wxDC* dc);
  int SetShellTarget(const wchar_t* target);
  int SetPopupMenu(wxMenu* menu, wxWindow* owner, bool repaint = true);  // takes the menu
  int FitToImage();

  // The pieces of drawing, each replaceable.
  virtual void PaintFace(wxDC& dc, wxRect& rect);
  virtual void PaintFrame(wxDC& dc, wxRect& rect);
  virtual void PaintIcon(wxDC& dc, bool hasText, const wxRect& item, wxRect& caption, bool pressed, bool disabled);
  virtual void PaintBitmap(wxDC& dc, bool hasText, const wxRect& item, wxRect& caption, bool pressed, bool disabled);
  virtual void PaintCaption(wxDC& dc, const wxString& text, const wxRect& item, wxRect& caption, bool pressed,
                            bool disabled);

  // Where the image goes for the layout; narrows `caption`.
  wxRect PlaceImage(bool hasText, const wxRect& item, wxRect& caption, bool pressed, int w, int h) const;

  static wxColour DarkenColor(const wxColour& colour, double factor);
  static wxColour GrayColor(const wxColour& colour);
  static wxBitmap MakeGrayBitmap(const wxBitmap& bitmap, const wxColour& transparent);
  static wxBitmap MakeDarkerBitmap(const wxBitmap& bitmap, const wxColour& transparent);

  bool IsHover() const { return hover_; }
  bool IsPressedNow() const { return pressedNow_; }
  bool IsFlat() const { return flat_; }
  bool GetDrawBorder() const { return drawBorder_; }
  int GetImageLayout() const { return imageLayout_; }
  wxPoint GetPressedOffset() const { return pressedOffset_; }
  // Hover as the pointer entering and leaving would set it.
  void SetHover(bool on);

 protected:
  void Render(wxDC& dc);

  bool grayBitmapWhenDisabled_ = true;
  int marginX_ = 3, marginY_ = 3;
  wxPoint pressedOffset_{1, 1};
  bool flat_ = true;
  bool hover_ = false;
  bool transparent_ = false;
  bool pressed_ = false, focused_ = false, disabled_ = false;
  bool isDefault_ = false;
  bool checkBoxMode_ = false;
  int imageLayout_ = 0;
  bool drawBorder_ = true;
  bool flatFocus_ = false;
  wxColour colors_[colorCount];
  wxWindow* menuOwner_ = nullptr;
  bool menuShowing_ = false;
  wxMenu* menu_ = nullptr;
  wxCursor hoverCursor_;
  long tipStyle_ = 0;
  bool tipActive_ = false;
  wxString tipText_;
  bool trackAlways_ = true;
  bool checked_ = false;
  std::wstring shellTarget_;
  wxBitmap icons_[2];
  wxBitmap bitmaps_[2];
  bool pressedNow_ = false;  // mouse button held on the button

 private:
  void Init();
  void OnPaint(wxPaintEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);
  void Click();
  wxSize DoGetBestSize() const override;
  bool AcceptsFocus() const override { return true; }
};
