#pragma once
// A balloon tip near the mouse pointer or at a point: an icon, a title, a long text and a close box.
// At most one is open in the process.
#include <wx/popupwin.h>
#include <wx/string.h>

enum BalloonIcon { balloonNone = 0, balloonInfo = 1, balloonWarning = 2, balloonError = 3 };

class CBalloonMsgWnd : public wxPopupWindow {
 public:
  CBalloonMsgWnd(const wxString& title, const wxString& text, int icon, const wxPoint* point);
  // Shows the balloon without taking the focus.
  bool Create(wxWindow* parent);
  const wxString& GetTitle() const { return title_; }
  const wxString& GetText() const { return text_; }
  int GetIcon() const { return icon_; }
  void Close();  // destroys the window (later, safely); the object goes with it

 private:
  void Layout(wxWindow* parent);
  void OnPaint(wxPaintEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);

  wxString title_;
  wxString text_;
  int icon_ = balloonNone;
  bool hasPoint_ = false;
  wxPoint point_;
  wxRect closeBox_;
  wxPoint tail_;  // where the balloon points, in its own coordinates
};

void ShowBalloonTip(const wxString& title, const wxString& text, const wxPoint* point = nullptr,
                    int icon = balloonInfo);
void ShowBalloonTip(unsigned titleId, unsigned textId, const wxPoint* point = nullptr, int icon = balloonInfo);
// At the centre of the window (none for null: near the pointer).
void ShowBalloonTip(const wxString& title, const wxString& text, wxWindow* window, int icon = balloonInfo);
void ShowBalloonTip(unsigned titleId, unsigned textId, wxWindow* window, int icon = balloonInfo);
void CloseBalloonTip();
// The open balloon, null when none.
CBalloonMsgWnd* GetOpenBalloonTip();
