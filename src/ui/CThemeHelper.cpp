/*
 * Translates theme-library style calls into drawing with the toolkit's native renderer. A caller
 * opens a handle for a class name, draws with it and closes it; the handle is only a tag that
 * selects toolbar or push-button behaviour, so opening allocates nothing and closing frees
 * nothing. The flag given at construction gates the calls: without it they answer null, false or
 * kThemeFail, and callers must be ready to draw by themselves.
 */
#include "CThemeHelper.h"

#include <wx/renderer.h>
#include <wx/settings.h>

#include <cstdint>
#include <cwchar>

namespace {
// Theme handles are the class they were opened for.
const HTHEME kButtonTheme = reinterpret_cast<HTHEME>(static_cast<uintptr_t>(1));
// Handles are small non-zero numbers: they differ from null and can be compared, but must not be
// dereferenced.
const HTHEME kToolbarTheme = reinterpret_cast<HTHEME>(static_cast<uintptr_t>(2));
}  // namespace

CThemeHelper::CThemeHelper(bool nativeLook) : native_(nativeLook) {}
CThemeHelper::~CThemeHelper() = default;

bool CThemeHelper::IsAppThemed() const { return native_; }
bool CThemeHelper::IsThemeActive() const { return native_; }

HTHEME CThemeHelper::OpenThemeData(wxWindow*, const wchar_t* classList) {
  if (!native_ || !classList) return nullptr;
  if (std::wcscmp(classList, L"TOOLBAR") == 0) return kToolbarTheme;
  if (std::wcscmp(classList, L"BUTTON") == 0) return kButtonTheme;
  return nullptr;
}

long CThemeHelper::CloseThemeData(HTHEME theme) { return native_ && theme ? kThemeOk : kThemeFail; }

long CThemeHelper::DrawThemeBackground(HTHEME theme, wxWindow* window, wxDC& dc, int part, int state,
                                       const wxRect& rect, const wxRect* clip) {
  if (!native_ || !theme || !window) return kThemeFail;
  if (clip) dc.SetClippingRegion(*clip);
  // The parent's background first, so that a toolbar button at rest shows what lies beneath.
  wxWindow* parent = window->GetParent();
  dc.SetPen(*wxTRANSPARENT_PEN);
  // A window without a parent falls back to its own background colour.
  dc.SetBrush(wxBrush(parent ? parent->GetBackgroundColour() : window->GetBackgroundColour()));
  dc.DrawRectangle(rect);
  const bool toolbar = theme == kToolbarTheme;
  int flags = 0;
  bool draw = true;
  switch (state) {
    case themeStateHot: flags = wxCONTROL_CURRENT; break;
    case themeStatePressed: flags = wxCONTROL_PRESSED | wxCONTROL_CURRENT; break;
    // A disabled toolbar button gets only the background rectangle, while a disabled push button
    // still gets its face.
    case themeStateDisabled: flags = wxCONTROL_DISABLED; draw = !toolbar; break;
    case themeStateDefaulted: flags = wxCONTROL_ISDEFAULT; break;
    default: draw = !toolbar; break;  // a toolbar button at rest is flat
  }
  if (draw) wxRendererNative::Get().DrawPushButton(window, dc, rect, flags);
  if (clip) dc.DestroyClippingRegion();
  lastState_ = state;
  lastToolbar_ = toolbar;
  return kThemeOk;
}

long CThemeHelper::DrawThemeText(HTHEME theme, wxDC& dc, int, int state, const wxString& text, int count, int,
                                 int, const wxRect& rect) {
  if (!native_ || !theme) return kThemeFail;
  // A negative count means the whole text; a count of 3 turns "Print" into "Pri".
  const wxString shown = count < 0 ? text : text.Left(count);
  dc.SetTextForeground(wxSystemSettings::GetColour(state == themeStateDisabled ? wxSYS_COLOUR_GRAYTEXT
                                                                                : wxSYS_COLOUR_BTNTEXT));
  dc.DrawLabel(shown, rect, wxALIGN_CENTER);
  return kThemeOk;
}
