#pragma once
// The image button of the skinned main window: one picture per state (normal, pressed, disabled,
// hover) and per mode of the window, each already composed over the window's background, and one
// placement per mode (an empty placement hides the button in that mode).
#include <wx/bitmap.h>

#include "HoverButton.h"

class CPngButton : public CHoverButton {
 public:
  enum ImageSet { kNormal, kPressed, kDisabled, kHover, kImageSetCount };

  CPngButton(wxWindow* parent, wxWindowID id, const int* modeSource);

  void SetPlacement(int mode, const wxRect& rect) { m_placements[mode] = rect; }
  const wxRect& GetPlacement(int mode) const { return m_placements[mode]; }
  void SetImage(ImageSet set, int mode, const wxBitmap& bitmap) { m_images[set][mode] = bitmap; }
  const wxBitmap& GetImage(ImageSet set, int mode) const { return m_images[set][mode]; }

  // The width of the first placement with a positive width, else 0.
  int GetWidth() const;
  // The state whose picture is painted for these DrawItem state bits.
  ImageSet ChooseImageSet(int state) const;
  int CurrentMode() const { return m_modeSource ? *m_modeSource : 0; }

  void DrawItem(wxDC& dc, const wxRect& rect, int state) override;

 private:
  bool IsCurrentTab() const;

  wxRect m_placements[3];
  wxBitmap m_images[kImageSetCount][3];  // by state (normal, pressed, disabled, hover), then by mode
  const int* m_modeSource;
};
