#pragma once
// Helpers for window tests: letting the toolkit handle what is pending, reading pixels.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <string>

namespace uitest {

inline void Pump() {
  for (int i = 0; i < 5; ++i) {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

inline std::string Data(const char* name) { return std::string(VOZIVO_TEST_DATA) + "/" + name; }

inline bool IsDark(const wxImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
  return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

}  // namespace uitest
