#pragma once
// Draws control backgrounds in the desktop's own look (the toolkit's native renderer). Without the
// native look every call answers as a missing theme library would, so callers draw the classic way.
#include <wx/dc.h>
#include <wx/window.h>

using HTHEME = void*;

// Button parts and states as the callers name them.
enum { themePartButton = 1 };
enum { themeStateNormal = 1, themeStateHot = 2, themeStatePressed = 3, themeStateDisabled = 4, themeStateDefaulted = 5 };

class CThemeHelper {
 public:
  explicit CThemeHelper(bool nativeLook = true);
  virtual ~CThemeHelper();

  // classList "BUTTON" or "TOOLBAR"; null when there is no theme.
  HTHEME OpenThemeData(wxWindow* window, const wchar_t* classList);
  long CloseThemeData(HTHEME theme);
  long DrawThemeBackground(HTHEME theme, wxWindow* window, wxDC& dc, int part, int state, const wxRect& rect,
                           const wxRect* clip);
  long DrawThemeText(HTHEME theme, wxDC& dc, int part, int state, const wxString& text, int count, int flags,
                     int flags2, const wxRect& rect);
  bool IsAppThemed() const;
  bool IsThemeActive() const;

  // What the last DrawThemeBackground drew, for checking the state machine.
  int GetLastDrawnState() const { return lastState_; }
  bool GetLastDrawnToolbar() const { return lastToolbar_; }

 private:
  bool native_;
  int lastState_ = 0;
  bool lastToolbar_ = false;
};

constexpr long kThemeOk = 0;
constexpr long kThemeFail = static_cast<long>(0x80004005L);  // E_FAIL
