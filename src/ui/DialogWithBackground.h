#pragma once
// The skinned main window: a borderless dialog painted from PNG pictures (a top band, a bottom band
// and a content picture per mode), cut to its outline by the key colour magenta, with image buttons
// and transparent labels on it. Three modes (0 converter, 1 creator, 2 page tools) each have their
// own background and layout.
//
// The dialog makes its image buttons and labels itself in OnInitDialog: a window of the same id that
// the derived dialog made earlier is replaced (its label is kept), so handlers bound by id keep
// working. Plain controls (preview 123, scroll bars 205 and 206, status picture 203) are only placed
// by SetMode when they exist.
#include <wx/bitmap.h>
#include <wx/image.h>

#include <map>
#include <vector>

#include "BorderlessDialog.h"

class CPngButton;

// Ids of the pictures and controls of the skin.
namespace skin {
enum Picture : int {
  kTopBand = 5007,
  kBottomBand = 5141,
  kContentConverter = 5011,
  kContentCreator = 5218,
  kContentPageTools = 5033,
};
enum Control : int {
  kPreview = 123,
  kZoomLabel = 151,
  kPageLabel = 155,
  kStatusLine = 172,
  kStatusPicture = 203,
  kHorizontalScrollBar = 205,
  kVerticalScrollBar = 206,
};
// Rows of the content picture dropped above and below the part that is shown.
constexpr int kContentTopCut = 30;
constexpr int kContentBottomCut = 52;

struct ButtonSpec {
  int id;
  wxPoint position[3];  // in content-picture coordinates, (-1, -1) when hidden in that mode
  int normal, hover, pressed;
};
// The main window's image buttons in the order they are made. Close and Minimize sit at window y 1
// whatever the top band's height: their y here is 31 and the band's height is subtracted when used.
extern const std::vector<ButtonSpec> kMainButtons;
constexpr int kCaptionButtonRow = 31;
}  // namespace skin

class CDialogWithBackground : public BorderlessDialog {
 public:
  static const wxColour kKeyColour;

  CDialogWithBackground(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString);
  ~CDialogWithBackground() override;

  bool OnInitDialog() override;

  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  int GetTopBandHeight() const { return m_topBandHeight; }
  bool IsLaidOut() const { return m_laidOut; }

  const wxBitmap& GetBackground(int mode) const { return m_backgrounds[mode]; }
  const wxBitmap& CurrentBackground() const;
  const std::vector<CPngButton*>& GetSkinButtons() const { return m_skinButtons; }

  // Creates an image button for control `id` with its positions in the three modes (content-picture
  // coordinates; (-1, -1) hides it there) and its pictures (a disabled picture id of 0: the normal
  // picture greyed).
  CPngButton* AddSkinButton(int id, const wxPoint& p0, const wxPoint& p1, const wxPoint& p2, int normal,
                            int hover, int pressed, int disabled = 0);
  // Replaces control `id` by a transparent label; a new one (no such control yet) gets `style`.
  void MakeTransparentStatic(int id, long style = 0);
  // Replaces control `id` by a list with editable page ranges, at the same place.
  void MakePageRangeList(int id);
  // Widens label `id` about the centre of its place in the layout until its text fits, but not
  // over the image buttons on either side (the label draws what is still wider smaller).
  void FitLabelToText(int id);

 protected:
  int m_mode = 0;
  // True while a page-tools run is going; the main dialog sets it.
  bool m_taskRunning = false;

 private:
  void ComposeBackground(int mode, const wxImage& top, const wxImage& bottom, const wxImage& content);
  wxBitmap MakeButtonBitmap(int mode, const wxPoint& at, const wxImage& picture) const;
  void PlaceControl(int id, bool shown, int x, int y, int width, int height);
  void OnPaint(wxPaintEvent& event);

  std::map<int, wxRect> m_placedRects;  // each plain control's place in the current layout
  std::vector<CPngButton*> m_skinButtons;
  std::vector<wxWindow*> m_ownedWindows;
  bool m_laidOut = false;
  int m_topBandHeight = 0;
  wxImage m_backgroundImages[3];
  wxBitmap m_backgrounds[3];

  wxDECLARE_EVENT_TABLE();
};
