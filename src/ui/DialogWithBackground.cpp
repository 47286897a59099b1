/*
 * Builds a skinned dialog that has three modes sharing one window. At initialisation it composes
 * one background per mode, then creates the buttons, whose faces contain a copy of the background
 * beneath them, so the backgrounds and the top band height must be ready first. Controls already
 * present under the same ids are replaced by skinned ones. SetMode later moves, shows or hides the
 * controls from fixed coordinates and stored button placements, and painting draws the background
 * of the current mode.
 */
#include "DialogWithBackground.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <limits>

#include "Log.h"
#include "MakeRegionFromBitmap.h"
#include "NiceListBoxWithPageRanges.h"
#include "PngButton.h"
#include "SkinImages.h"
#include "TransparentStatic.h"

namespace skin {
namespace {
// AddSkinButton gives no placement to a mode with this position, and SetMode hides a button whose
// placement is empty.
const wxPoint kHidden(-1, -1);
constexpr int kCap = kCaptionButtonRow;
}  // namespace

// Each row has a control id, one position for each of modes 0, 1 and 2, and picture numbers.
// Positions are in content-picture coordinates, not window coordinates. Button 130, for example,
// appears in modes 0 and 2 but not in mode 1.
const std::vector<ButtonSpec> kMainButtons = {
    {170, {{650, 399}, {650, 399}, {650, 399}}, 5034, 5035, 5036},  // Help
    {322, {{723, kCap}, {723, kCap}, {723, kCap}}, 5004, 5003, 5002},  // Close
    {321, {{699, kCap}, {699, kCap}, {699, kCap}}, 5136, 5138, 5137},  // Minimize
    {130, {{506, 346}, kHidden, {506, 346}}, 5172, 5173, 5175},  // first page
    {132, {{533, 346}, kHidden, {533, 346}}, 5149, 5150, 5151},  // previous page
    {135, {{618, 346}, kHidden, {618, 346}}, 5322, 5323, 5324},  // next page
    {138, {{645, 346}, kHidden, {645, 346}}, 5076, 5077, 5078},  // last page
    {140, {{746, 346}, kHidden, {746, 346}}, 5147, 5145, 5148},  // zoom in
    {147, {{688, 346}, kHidden, {688, 346}}, 5316, 5317, 5318},  // zoom out
    {283, {kHidden, kHidden, {35, 75}}, 5127, 5128, 5129},    // split
    {282, {kHidden, kHidden, {108, 75}}, 5059, 5060, 5057},   // merge
    {286, {kHidden, kHidden, {193, 75}}, 5212, 5213, 5210},   // extract
    {285, {kHidden, kHidden, {282, 75}}, 5125, 5126, 5123},   // insert
    {287, {kHidden, kHidden, {374, 75}}, 5216, 5217, 5214},   // delete
    {331, {kHidden, kHidden, {30, 215}}, 5372, 5373, 5374},   // sign
    {284, {kHidden, kHidden, {102, 215}}, 5250, 5251, 5248},  // passwords
    {339, {kHidden, kHidden, {200, 215}}, 5379, 5380, 5378},  // permissions
    {340, {kHidden, kHidden, {315, 215}}, 5381, 5382, 5383},  // encrypt
    {315, {kHidden, kHidden, {35, 345}}, 5302, 5303, 5300},   // watermark
    {316, {kHidden, kHidden, {116, 345}}, 5329, 5330, 5327},  // bookmark
    {319, {kHidden, kHidden, {207, 345}}, 5369, 5371, 5370},  // stamp
    {332, {kHidden, kHidden, {291, 345}}, 5375, 5376, 5377},  // attachment
};
}  // namespace skin

// Composed pixels that no picture covers keep this colour, and the window shape is made with it as
// the key, so skin pictures should not use it for visible parts.
const wxColour CDialogWithBackground::kKeyColour(255, 0, 255);

namespace {
// Draws `picture` over `target` at `at`, mixing by the picture's alpha; parts outside are dropped.
void BlendOver(wxImage& target, const wxImage& picture, const wxPoint& at) {
  // Clipping to the overlap keeps both pixel indexes within their buffers, even when `at` is
  // negative; with no overlap the loops do not run.
  const wxRect area = wxRect(target.GetSize()).Intersect(wxRect(at, picture.GetSize()));
  const unsigned char* alpha = picture.HasAlpha() ? picture.GetAlpha() : nullptr;
  for (int y = area.y; y < area.GetBottom() + 1; ++y) {
    for (int x = area.x; x < area.GetRight() + 1; ++x) {
      const size_t src = static_cast<size_t>(y - at.y) * picture.GetWidth() + (x - at.x);
      const unsigned a = alpha ? alpha[src] : 255;
      unsigned char* d = target.GetData() + (static_cast<size_t>(y) * target.GetWidth() + x) * 3;
      const unsigned char* s = picture.GetData() + src * 3;
      // Adding 127 rounds to nearest. Source 200 over 100 at alpha 128 gives (25600 + 12700 + 127)
      // / 255 = 150; alpha 255 gives the source exactly and alpha 0 leaves the target unchanged.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((s[c] * a + d[c] * (255 - a) + 127) / 255);
    }
  }
}
}  // namespace

wxBEGIN_EVENT_TABLE(CDialogWithBackground, BorderlessDialog)
  EVT_PAINT(CDialogWithBackground::OnPaint)
wxEND_EVENT_TABLE()

CDialogWithBackground::CDialogWithBackground(wxWindow* parent, wxWindowID id, const wxString& title)
    : BorderlessDialog(parent, id, title) {
  // Keeps the toolkit from erasing the window before the paint event, which would flicker beneath
  // the bitmap.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CDialogWithBackground::~CDialogWithBackground() = default;  // child windows go with the dialog

const wxBitmap& CDialogWithBackground::CurrentBackground() const {
  // SetMode stores its argument unchecked, so the index is clamped here: mode 7 shows background
  // 2.
  return m_backgrounds[std::clamp(m_mode, 0, 2)];
}

bool CDialogWithBackground::OnInitDialog() {
  const wxImage top = LoadSkinImage(skin::kTopBand);
  const wxImage bottom = LoadSkinImage(skin::kBottomBand);
  // AddSkinButton, SetMode and the caption row adjustment below all use this height, so it is set
  // before any of them. A missing band counts as 0.
  m_topBandHeight = top.IsOk() ? top.GetHeight() : 0;
  SetDragLimit(m_topBandHeight);

  const int contents[3] = {skin::kContentConverter, skin::kContentCreator, skin::kContentPageTools};
  for (int mode = 0; mode < 3; ++mode) ComposeBackground(mode, top, bottom, LoadSkinImage(contents[mode]));

  // Mode 0 alone sets the client size; SetMode does not resize the window.
  if (m_backgrounds[0].IsOk()) SetClientSize(m_backgrounds[0].GetSize());

  for (const skin::ButtonSpec& b : skin::kMainButtons) {
    wxPoint p[3];
    for (int m = 0; m < 3; ++m) {
      p[m] = b.position[m];
      // Caption buttons sit on the top band, not on the content. AddSkinButton adds the band
      // height to each position, so subtracting it here cancels out and their row stays the same
      // for any band height.
      if (p[m].y == skin::kCaptionButtonRow) p[m].y -= m_topBandHeight;
    }
    AddSkinButton(b.id, p[0], p[1], p[2], b.normal, b.hover, b.pressed);
  }

  // The shape also comes from mode 0 alone and stays in place when the mode changes.
  if (m_backgroundImages[0].IsOk()) SetShape(MakeRegionFromBitmap(m_backgroundImages[0], kKeyColour));

  // The page and zoom labels sit centred in the fields the skin draws for them.
  MakeTransparentStatic(skin::kPageLabel, wxALIGN_CENTRE_HORIZONTAL);
  MakeTransparentStatic(skin::kZoomLabel, wxALIGN_CENTRE_HORIZONTAL);
  MakeTransparentStatic(skin::kStatusLine);

  return BorderlessDialog::OnInitDialog();
}

// Stacks the top band, the content without its cut rows, and the bottom band. With 32 band rows,
// 400 remaining content rows and 20 bottom rows the result is 452 high, with the content starting
// at row 32 and the bottom band at row 432. A missing band takes no rows; missing content leaves
// the mode without a background.
void CDialogWithBackground::ComposeBackground(int mode, const wxImage& top, const wxImage& bottom,
                                              const wxImage& content) {
  if (!content.IsOk()) return;
  const int width = content.GetWidth();
  const int topHeight = top.IsOk() ? top.GetHeight() : 0;
  const int bottomHeight = bottom.IsOk() ? bottom.GetHeight() : 0;
  const int shown = content.GetHeight() - skin::kContentTopCut - skin::kContentBottomCut;
  if (shown <= 0) return;
  wxImage composed(width, topHeight + shown + bottomHeight);
  // A new image has no useful colour of its own; the key colour shows through transparent pixels
  // and beside a band narrower than the content.
  composed.SetRGB(wxRect(composed.GetSize()), kKeyColour.Red(), kKeyColour.Green(), kKeyColour.Blue());
  if (top.IsOk()) BlendOver(composed, top, wxPoint(0, 0));
  BlendOver(composed, content.GetSubImage(wxRect(0, skin::kContentTopCut, width, shown)), wxPoint(0, topHeight));
  if (bottom.IsOk()) BlendOver(composed, bottom, wxPoint(0, topHeight + shown));
  // The image is kept beside the bitmap because MakeButtonBitmap cuts pieces from it.
  m_backgroundImages[mode] = composed;
  m_backgrounds[mode] = wxBitmap(composed);
}

// Produces an opaque face by laying the picture over the piece of background it will cover, so the
// button needs no transparency when drawn. The result is right only for this mode and position.
wxBitmap CDialogWithBackground::MakeButtonBitmap(int mode, const wxPoint& at, const wxImage& picture) const {
  wxImage face(picture.GetWidth(), picture.GetHeight());
  face.SetRGB(wxRect(face.GetSize()), kKeyColour.Red(), kKeyColour.Green(), kKeyColour.Blue());
  const wxImage& background = m_backgroundImages[mode];
  if (background.IsOk()) {
    const wxRect under = wxRect(background.GetSize()).Intersect(wxRect(at, picture.GetSize()));
    // Shifts the piece when the button sticks out of the background: at x = -5 the overlap starts
    // at 0, so it is drawn from column 5 of the face.
    if (!under.IsEmpty()) BlendOver(face, background.GetSubImage(under), under.GetTopLeft() - at);
  }
  BlendOver(face, picture, wxPoint(0, 0));
  return wxBitmap(face);
}

CPngButton* CDialogWithBackground::AddSkinButton(int id, const wxPoint& p0, const wxPoint& p1, const wxPoint& p2,
                                                 int normal, int hover, int pressed, int disabled) {
  wxString label;
  // FindWindow can return the dialog itself when the ids match, hence the test against this. The
  // old control gives its label to the new button and is destroyed before the id is used again.
  if (wxWindow* old = FindWindow(id); old && old != this) {
    label = old->GetLabel();
    old->Destroy();
  }
  // The address of m_mode is passed, not its value, so the button can see later mode changes.
  auto* button = new CPngButton(this, id, &m_mode);
  button->SetLabel(label);
  // Stays hidden until SetMode finds a placement for it.
  button->Hide();
  const wxImage normalPicture = LoadSkinImage(normal);
  // Without a picture of its own the disabled face is the normal one greyed, so that a disabled
  // button still shows what it is.
  const wxImage disabledPicture =
      disabled ? LoadSkinImage(disabled) : (normalPicture.IsOk() ? normalPicture.ConvertToDisabled() : wxImage());
  // The order must match `sets` below, since one index walks both arrays; the normal picture must
  // stay first because its size defines the placement.
  const wxImage pictures[4] = {normalPicture, LoadSkinImage(pressed), disabledPicture, LoadSkinImage(hover)};
  const CPngButton::ImageSet sets[4] = {CPngButton::kNormal, CPngButton::kPressed, CPngButton::kDisabled,
                                        CPngButton::kHover};
  const wxPoint positions[3] = {p0, p1, p2};
  for (int mode = 0; mode < 3; ++mode) {
    // Without a normal picture no mode gets a placement, so the button never appears through
    // SetMode.
    if (positions[mode] == wxPoint(-1, -1) || !pictures[0].IsOk()) continue;
    // Positions are given on the content picture, whose first rows are cut off below the top band.
    const wxPoint at(positions[mode].x, positions[mode].y + m_topBandHeight - skin::kContentTopCut);
    button->SetPlacement(mode, wxRect(at, pictures[0].GetSize()));
    for (int i = 0; i < 4; ++i)
      if (pictures[i].IsOk()) button->SetImage(sets[i], mode, MakeButtonBitmap(mode, at, pictures[i]));
  }
  m_skinButtons.push_back(button);
  m_ownedWindows.push_back(button);
  return button;
}

// Replaces the control with this id, keeping its position, size and label. The `style` argument
// counts only when there is no such control; otherwise the old alignment wins.
void CDialogWithBackground::MakeTransparentStatic(int id, long style) {
  wxPoint pos = wxDefaultPosition;
  wxSize size = wxDefaultSize;
  wxString label;
  if (wxWindow* old = FindWindow(id); old && old != this) {
    pos = old->GetPosition();
    size = old->GetSize();
    label = old->GetLabel();
    style = old->GetWindowStyleFlag() & wxALIGN_MASK;
    old->Destroy();
  }
  m_ownedWindows.push_back(new CTransparentStatic(this, id, label, pos, size, style));
}

void CDialogWithBackground::MakePageRangeList(int id) {
  wxPoint pos = wxDefaultPosition;
  wxSize size = wxDefaultSize;
  if (wxWindow* old = FindWindow(id); old && old != this) {
    pos = old->GetPosition();
    size = old->GetSize();
    old->Destroy();
  }
  m_ownedWindows.push_back(new CNiceListBoxWithPageRanges(this, id, pos, size));
}

void CDialogWithBackground::PlaceControl(int id, bool shown, int x, int y, int width, int height) {
  wxWindow* control = FindWindow(id);
  if (!control || control == this) return;
  control->SetSize(x, y, width, height);
  control->Show(shown);
  // Records the rectangle even for a hidden control. FitLabelToText measures from it rather than
  // from the current size, so repeated fits do not add up.
  m_placedRects[id] = wxRect(x, y, width, height);
}

// Widens a label about the centre of its placed field until the text fits or a button is reached.
// For a field at 565 of width 43 the centre is 586; if text needs 62 pixels and a button on the
// left ends at pixel 557, room is 28, so the width becomes 56 and the label starts at 558.
void CDialogWithBackground::FitLabelToText(int id) {
  wxWindow* label = FindWindow(id);
  const auto placed = m_placedRects.find(id);
  if (!label || label == this || placed == m_placedRects.end()) return;
  const wxRect& field = placed->second;
  const int centre = field.x + field.width / 2;
  // Halved so that doubling it below cannot overflow when no button limits the room.
  int room = std::numeric_limits<int>::max() / 2;  // half the width available about the centre
  for (CPngButton* button : m_skinButtons) {
    const wxRect r = button->GetRect();
    // Hidden buttons and those entirely above or below the field do not limit the width.
    if (!button->IsShown() || r.y > field.GetBottom() || r.GetBottom() < field.y) continue;
    // GetRight is the last pixel inside the button, so the free space starts one further on.
    if (r.GetRight() < centre) room = std::min(room, centre - (r.GetRight() + 1));
    else if (r.x > centre) room = std::min(room, r.x - centre);
  }
  const int wanted = std::max(field.width, label->GetTextExtent(label->GetLabel()).x + 2);
  // The placed width is the lower limit, even where a button leaves less room.
  const int width = std::max(field.width, std::min(wanted, 2 * room));
  label->SetSize(centre - width / 2, field.y, width, field.height);
}

void CDialogWithBackground::SetMode(int mode) {
  // The first call must lay out the window even if the requested mode equals the initial m_mode.
  if (m_laidOut && mode == m_mode) return;
  m_mode = mode;
  static const char* const kNames[3] = {"converter", "creator", "pdftools"};
  if (mode >= 0 && mode < 3) LogLine("\t%s", kNames[mode]);

  const int tv = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) - 3;
  const int th = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this) - 3;
  // A band of 40 gives dy = 8, which moves the status line from y 405 to 413.
  const int dy = m_topBandHeight - 32;  // the layout was made for a band of 32 pixels
  // Holds back repainting while controls move one by one; it must be matched by the Thaw below.
  Freeze();
  PlaceControl(skin::kPageLabel, mode != 1, 565, 352 + dy, 43, 12);
  PlaceControl(skin::kZoomLabel, mode != 1, 717, 353 + dy, 24, 12);
  PlaceControl(skin::kStatusLine, mode != 2, 19, 405 + dy, 301, 15);
  PlaceControl(skin::kStatusPicture, mode != 2, 19, 425 + dy, 301, 16);
  // The preview and its scroll bars share a 268 by 294 area. With tv and th both 14 the preview is
  // 254 by 280, the horizontal bar lies at y 319 and the vertical one at x 759, before dy is
  // added.
  PlaceControl(skin::kPreview, mode != 1, 505, 39 + dy, 268 - tv, 294 - th);
  PlaceControl(skin::kHorizontalScrollBar, mode != 1, 505, 39 + 294 - th + dy, 268 - tv, th);
  PlaceControl(skin::kVerticalScrollBar, mode != 1, 505 + 268 - tv, 39 + dy, tv, 294 - th);
  for (CPngButton* button : m_skinButtons) {
    // A mode outside 0 to 2 yields an empty rectangle, so the skin buttons are hidden instead of
    // being asked for a placement that does not exist.
    const wxRect& placement = mode >= 0 && mode < 3 ? button->GetPlacement(mode) : wxRect();
    if (placement.IsEmpty()) {
      button->Hide();
    } else {
      button->SetSize(placement);
      button->Show();
    }
  }
  Thaw();
  Refresh();
  // Paints at once, so the new layout is visible before SetMode returns.
  Update();
  m_laidOut = true;
}

void CDialogWithBackground::OnPaint(wxPaintEvent&) {
  // A paint handler has to create this context even when there is no bitmap to draw, or the window
  // may keep asking to be painted.
  wxPaintDC dc(this);
  const wxBitmap& background = CurrentBackground();
  if (background.IsOk()) dc.DrawBitmap(background, 0, 0, false);
}
